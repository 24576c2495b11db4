#pragma once

#include <vector>

#include "framework/ui/widgets/HAction.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Selectable;
}

// Runs actions by itself when a condition about its own object occurs: the object becomes enabled or
// disabled, or the object's own selectable switches its interactable flag (the flag itself, not what
// enclosing canvas groups make of it). The action of condition i applies to every target.
//
// The interactable watch is a frame task started once, with the creation (at the enable that follows it).
// Frame tasks end for good when their
// object is deactivated, so the first deactivation ends the watch and a later activation does not bring it
// back; only the enable and disable conditions keep working after that.
class HIfAction : public engine::Component {
public:
    enum class IF : int { IF_ENABLE = 0, IF_DISABLE = 1, IF_INTERACTABLE = 2, IF_UNINTERACTABLE = 3 };
    // The enable action's values: a condition's action is one of them.
    using Action = HActionEnable::Action;

    // Values of IF and Action (templates write the numbers).
    std::vector<int> _IF;
    std::vector<int> _Action;
    std::vector<engine::Ref<engine::Object>> Target;
    std::vector<engine::Ref<engine::Selectable>> _TargetSelectables;
    engine::Ref<engine::Selectable> _SelectableThis;
    bool m_bInteractableBefore = false;

    // Runs action a_nCondIndex on every target; nothing for an index outside the actions.
    void DoAction(int a_nCondIndex);
    bool IsWatching() const { return IsFrameTaskRunning(m_watch); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void RunConditions(IF a_condition);
    engine::FrameTask WatchInteractable();

    engine::FrameTaskHandle m_watch;
    bool m_bWatchPending = false;
    bool m_bMissingLogged = false;
};

}  // namespace vesko
