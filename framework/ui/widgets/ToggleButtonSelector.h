#pragma once

#include <vector>

#include "framework/core/dispatch/HGameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"

namespace vesko {

class ToggleButton;

// Groups toggle buttons into a radio group (exactly one on, or at most one with AllowUncheckOnRadio) or a
// multi-select group, and reports the group's selection after every change of a button. In a multi-select
// group the reported index is always -1 and listeners read the buttons' On.
class ToggleButtonSelector : public HGameObject {
public:
    // (selected index or -1, the group's buttons).
    using SelectorEvent = engine::UIEvent<int, const std::vector<engine::Ref<ToggleButton>>&>;

    SelectorEvent OnSelectorChanged;
    // The group in order; when empty, the active toggle buttons below the selector at its start.
    std::vector<engine::Ref<ToggleButton>> ToggleButtons;
    bool MultiSelect = false;
    int DefaultIndex = 0;
    bool ClearButtonsOnInit = true;
    bool AllowUncheckOnRadio = false;

    ToggleButtonSelector() = default;
    ToggleButtonSelector(const ToggleButtonSelector& a_other);

    int SelectedIndex() const { return m_nSelected; }
    void SetSelectedIndex(int a_nIndex) { Select(a_nIndex, true); }
    // Ignored outside the group. With the callback the button is switched on with its event, which runs
    // the group rule and reports; without it the group rule is applied to the button's current state, and
    // nothing is reported.
    void Select(int a_nIndex, bool a_bCallback = true);
    void Unselect(int a_nIndex, bool a_bCallback = true);
    // Multi-select groups only.
    void SelectAll(bool a_bCallback = true);
    void UnselectAll(bool a_bCallback = true);
    void SetInteractable(bool a_bInteractable);
    bool GetInteractable() const { return m_bInteractable; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Finds the group and subscribes to it, once: at the start, or at the first selection when code selects
    // before the group has started.
    void EnsureGroup();
    void GroupUpdate(ToggleButton* a_button);
    ToggleButton* At(int a_nIndex) const;

    int m_nSelected = 0;
    bool m_bInteractable = true;
    bool m_bGroupReady = false;
    struct Subscription {
        engine::Ref<ToggleButton> button;
        int id;
    };
    std::vector<Subscription> m_subscriptions;
};

}  // namespace vesko
