/*
 * Applies enable actions to a list of targets when this object is enabled, disabled, or has its
 * own selectable's interactable flag flipped. Awake resolves the selectables and records the
 * starting flag, the next OnEnable starts the polling task, and each trigger ends in DoAction.
 * Conditions and actions are parallel lists, so the position of a condition in _IF picks its entry
 * in _Action.
 */
#include "framework/ui/widgets/HIfAction.h"

#include <algorithm>
#include <string>

#include "framework/ui/widgets/HAction.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Selectable.h"

namespace vesko {

using engine::Object;
using engine::Selectable;

void HIfAction::Awake() {
    _TargetSelectables = SelectablesOf(Target);
    const bool watches = std::any_of(_IF.begin(), _IF.end(), [](int c) {
        return c == static_cast<int>(IF::IF_INTERACTABLE) || c == static_cast<int>(IF::IF_UNINTERACTABLE);
    });
    if (!watches) return;
    _SelectableThis.Reset(object().GetComponent<Selectable>());
    if (Selectable* own = _SelectableThis.Get()) {
        // The starting flag is the baseline, so the watch reacts to a later change and not to the
        // initial state.
        m_bInteractableBefore = own->interactable();
        m_bWatchPending = true;
    }
}

void HIfAction::OnEnable() {
    // A frame task can start only once the component is enabled, which follows its creation at once.
    if (m_bWatchPending) {
        m_bWatchPending = false;
        m_watch = StartFrameTask(WatchInteractable());
    }
    RunConditions(IF::IF_ENABLE);
}

void HIfAction::OnDisable() { RunConditions(IF::IF_DISABLE); }

// A condition may be listed several times: with _IF holding 0, 1, 0, enabling runs actions 0 and
// 2, in that order.
void HIfAction::RunConditions(IF a_condition) {
    for (size_t i = 0; i < _IF.size(); ++i)
        if (_IF[i] == static_cast<int>(a_condition)) DoAction(static_cast<int>(i));
}

engine::FrameTask HIfAction::WatchInteractable() {
    for (;;) {
        co_await engine::Until{[this] {
            Selectable* own = _SelectableThis.Get();
            return !own || own->interactable() != m_bInteractableBefore;
        }};
        Selectable* own = _SelectableThis.Get();
        // The wait also ends when the selectable is gone, and then nothing is left to watch.
        if (!own) co_return;
        const bool now = own->interactable();
        const IF holds = now ? IF::IF_INTERACTABLE : IF::IF_UNINTERACTABLE;
        for (size_t i = 0; i < _IF.size(); ++i)
            if (_IF[i] == static_cast<int>(holds)) DoAction(static_cast<int>(i));
        // Stores the value read before the actions ran. If an action flips this flag back, the
        // next wait sees the difference and the opposite condition runs too.
        m_bInteractableBefore = now;
    }
}

void HIfAction::DoAction(int a_nCondIndex) {
    if (a_nCondIndex < 0) return;
    const size_t index = static_cast<size_t>(a_nCondIndex);
    // A condition without an action is skipped, with one warning per component; an index beyond
    // both lists is ignored silently.
    if (index >= _Action.size()) {
        if (index < _IF.size() && !m_bMissingLogged) {
            engine::Log::Warning("HIfAction \"" + object().Path() + "\": no action for condition " +
                                 std::to_string(index) + "; skipped");
            m_bMissingLogged = true;
        }
        return;
    }
    // The loop below reads both lists by the same index, so the selectables are resolved again
    // when targets were added, or when this is called before Awake.
    if (_TargetSelectables.size() < Target.size()) _TargetSelectables = SelectablesOf(Target);
    for (size_t t = 0; t < Target.size(); ++t) {
        Object* target = Target[t].Get();
        if (!target) continue;
        ApplyEnableAction(_Action[index], *target, _TargetSelectables[t].Get());
    }
}

VESKO_COMPONENT(HIfAction, .Field("_IF", &HIfAction::_IF)
                               .Field("_Action", &HIfAction::_Action)
                               .Field("Target", &HIfAction::Target)
                               .Method("DoAction", &HIfAction::DoAction));

}  // namespace vesko
