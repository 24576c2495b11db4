#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Selectable;
class Text;
}  // namespace engine

class HLanguageSelector;

// An editor-wired action: a row of entries (an action kind and, at the same index of the other lists, what
// it applies to), all run by DoAction, which template events (a button press) or a ModeSelector call. The
// kind lists hold the numbers of each class's Action values. An entry whose list is shorter than the kind
// list is skipped; the first such entry is logged.
class HAction : public engine::Component {
public:
    virtual void DoAction() {}

protected:
    // Whether the list has the entry; logs the first miss of the component.
    bool HasEntry(size_t a_nIndex, size_t a_nListSize, const char* a_szList);

private:
    bool m_bShortListLogged = false;
};

// Entry i activates, deactivates or switches the interactability of target i.
class HActionEnable : public HAction {
public:
    enum class Action : int {
        ACTION_ENABLE = 0,
        ACTION_DISABLE = 1,
        ACTION_INTERACTABLE = 2,
        ACTION_UNINTERACTABLE = 3
    };

    std::vector<int> _Action;
    std::vector<engine::Ref<engine::Object>> Target;
    // The selectable on each target, or none; gathered at creation, and again by an action when the
    // targets were set after it (or the component's object was never active).
    std::vector<engine::Ref<engine::Selectable>> _TargetSelectables;

    void DoAction() override;
    void Awake() override;

private:
    void GatherSelectables();
};

// Entry i sets the text, the line spacing or the font size of text i.
class HActionSetText : public HAction {
public:
    enum class Action : int {
        ACTION_SET_TEXT = 0,
        ACTION_SET_TEXT_LINE_SPACING = 1,
        ACTION_SET_TEXT_SIZE = 2
    };

    std::vector<int> _Action;
    std::vector<engine::Ref<engine::Text>> Target;
    std::vector<std::string> Text;
    std::vector<int> FontSize;
    std::vector<float> LineSpacing;

    void DoAction() override;
};

// Entry i gives language selector i a string-table key and shows its text in the current language.
class HActionSetLanguageSelector : public HAction {
public:
    enum class Action : int { ACTION_SET_LANGUAGE_STRING_NAME = 0 };

    std::vector<int> _Action;
    std::vector<engine::Ref<HLanguageSelector>> Target;
    std::vector<std::string> LanguageStringName;

    void DoAction() override;
};

// The selectable of each object of the list, or none.
std::vector<engine::Ref<engine::Selectable>> SelectablesOf(
    const std::vector<engine::Ref<engine::Object>>& a_objs);

// One target's part of an enable action: a_nAction is an HActionEnable::Action number (HIfAction's too); a
// number outside them does nothing.
void ApplyEnableAction(int a_nAction, engine::Object& a_target, engine::Selectable* a_selectable);

}  // namespace vesko
