/*
 * Runs the rows of actions wired in the editor. Each DoAction walks its _Action list and uses the
 * same index in the parallel lists, with HasEntry guarding the reads so that a short list costs
 * single entries and not the whole run. Enable actions also need the selectables of their targets,
 * which are gathered beforehand and kept in step with the target list.
 */
#include "framework/ui/widgets/HAction.h"

#include "framework/ui/widgets/HLanguageSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

using engine::Object;
using engine::Ref;
using engine::Selectable;

std::vector<Ref<Selectable>> SelectablesOf(const std::vector<Ref<Object>>& a_objs) {
    std::vector<Ref<Selectable>> out;
    out.reserve(a_objs.size());
    for (const auto& ref : a_objs) {
        Object* o = ref.Get();
        // A missing object or one without a selectable still takes a place in the result, so that
        // index i means the same target in both lists.
        out.emplace_back(o ? o->GetComponent<Selectable>() : nullptr);
    }
    return out;
}

void ApplyEnableAction(int a_nAction, Object& a_target, Selectable* a_selectable) {
    using Action = HActionEnable::Action;
    switch (static_cast<Action>(a_nAction)) {
        case Action::ACTION_ENABLE:
            a_target.SetActive(true);
            break;
        case Action::ACTION_DISABLE:
            a_target.SetActive(false);
            break;
        case Action::ACTION_INTERACTABLE:
            if (a_selectable) a_selectable->SetInteractable(true);
            break;
        case Action::ACTION_UNINTERACTABLE:
            if (a_selectable) a_selectable->SetInteractable(false);
            break;
    }
}

// With three kinds and two targets, index 2 misses: the first miss is logged and later ones are
// silent. The flag belongs to the component and not to one list, so a miss in "Text" also silences
// a later one in "FontSize".
bool HAction::HasEntry(size_t a_nIndex, size_t a_nListSize, const char* a_szList) {
    if (a_nIndex < a_nListSize) return true;
    if (!m_bShortListLogged)
        engine::Log::Warning("HAction \"" + object().Path() + "\": " + a_szList + " has no entry " +
                             std::to_string(a_nIndex) + "; the action's entries without one are skipped");
    m_bShortListLogged = true;
    return false;
}

void HActionEnable::Awake() { GatherSelectables(); }

void HActionEnable::GatherSelectables() {
    // The sizes decide: three targets with no selectables gathered yet start a search, three with
    // three do not, which keeps repeated actions cheap.
    if (_TargetSelectables.size() != Target.size()) _TargetSelectables = SelectablesOf(Target);
}

void HActionEnable::DoAction() {
    GatherSelectables();
    for (size_t i = 0; i < _Action.size(); ++i) {
        if (!HasEntry(i, Target.size(), "Target")) continue;
        Object* target = Target[i].Get();
        if (!target) continue;
        Selectable* selectable = i < _TargetSelectables.size() ? _TargetSelectables[i].Get() : nullptr;
        ApplyEnableAction(_Action[i], *target, selectable);
    }
}

void HActionSetText::DoAction() {
    for (size_t i = 0; i < _Action.size(); ++i) {
        if (!HasEntry(i, Target.size(), "Target")) continue;
        engine::Text* target = Target[i].Get();
        switch (static_cast<Action>(_Action[i])) {
            case Action::ACTION_SET_TEXT:
                // The list is checked before the target, so a short list is logged even when the
                // text it was meant for is gone.
                if (HasEntry(i, Text.size(), "Text") && target) target->SetText(Text[i]);
                break;
            case Action::ACTION_SET_TEXT_LINE_SPACING:
                if (HasEntry(i, LineSpacing.size(), "LineSpacing") && target)
                    target->SetLineSpacing(LineSpacing[i]);
                break;
            case Action::ACTION_SET_TEXT_SIZE:
                if (HasEntry(i, FontSize.size(), "FontSize") && target) target->SetFontSize(FontSize[i]);
                break;
        }
    }
}

void HActionSetLanguageSelector::DoAction() {
    for (size_t i = 0; i < _Action.size(); ++i) {
        // Another kind number is passed over before the lists are checked, so it never logs a
        // miss.
        if (static_cast<Action>(_Action[i]) != Action::ACTION_SET_LANGUAGE_STRING_NAME) continue;
        if (!HasEntry(i, Target.size(), "Target") ||
            !HasEntry(i, LanguageStringName.size(), "LanguageStringName"))
            continue;
        if (HLanguageSelector* target = Target[i].Get()) {
            target->LanguageStringName = LanguageStringName[i];
            // The assignment above just stores the key; this call makes the selector show the text
            // that belongs to it.
            target->UpdateLanguage();
        }
    }
}

VESKO_COMPONENT(HAction, .Method("DoAction", &HAction::DoAction));

// _TargetSelectables is not registered, because GatherSelectables derives it from Target.
VESKO_COMPONENT(
    HActionEnable,
    .Base<HAction>().Field("_Action", &HActionEnable::_Action).Field("Target", &HActionEnable::Target));

VESKO_COMPONENT(HActionSetText, .Base<HAction>()
                                    .Field("_Action", &HActionSetText::_Action)
                                    .Field("Target", &HActionSetText::Target)
                                    .Field("Text", &HActionSetText::Text)
                                    .Field("FontSize", &HActionSetText::FontSize)
                                    .Field("LineSpacing", &HActionSetText::LineSpacing));

VESKO_COMPONENT(HActionSetLanguageSelector,
                .Base<HAction>()
                    .Field("_Action", &HActionSetLanguageSelector::_Action)
                    .Field("Target", &HActionSetLanguageSelector::Target)
                    .Field("LanguageStringName", &HActionSetLanguageSelector::LanguageStringName));

}  // namespace vesko
