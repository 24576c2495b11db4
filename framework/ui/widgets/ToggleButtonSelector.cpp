/*
 * Joins toggle buttons into a radio group or, with MultiSelect, a set of independent switches.
 * EnsureGroup settles the list of buttons once and listens to their OnToggleChanged; a change then
 * runs GroupUpdate, which in a radio group switches the other buttons off and records the index,
 * and after that fires OnSelectorChanged. GroupUpdate sets states with SetOn, which fires no
 * event, so the listener does not set itself off again. Start and the selecting methods call
 * EnsureGroup first, so code may select before the selector has started.
 */
#include "framework/ui/widgets/ToggleButtonSelector.h"

#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace vesko {

using engine::Ref;

// The chosen index, the ready flag and the subscriptions are not copied: the listeners belong to
// the original, and a clone has to add its own.
ToggleButtonSelector::ToggleButtonSelector(const ToggleButtonSelector& a_other)
    : HGameObject(a_other),
      OnSelectorChanged(a_other.OnSelectorChanged),
      ToggleButtons(a_other.ToggleButtons),
      MultiSelect(a_other.MultiSelect),
      DefaultIndex(a_other.DefaultIndex),
      ClearButtonsOnInit(a_other.ClearButtonsOnInit),
      AllowUncheckOnRadio(a_other.AllowUncheckOnRadio) {}

void ToggleButtonSelector::Awake() {
    HGameObject::Awake();
    // Select writes DefaultIndex too, so an early choice is still there after Awake.
    m_nSelected = DefaultIndex;
}

void ToggleButtonSelector::Start() {
    EnsureGroup();
    if (m_nSelected >= 0) {
        Select(m_nSelected, true);
    } else if (ClearButtonsOnInit) {
        for (const auto& ref : ToggleButtons)
            if (ToggleButton* b = ref.Get()) b->SetOn(false);
    }
}

namespace {

// Whether every object from the button's up to the selector's (not included) is active itself: the buttons
// that are active once the selector is, also while it is not yet.
bool ActiveBelow(const ToggleButton& a_button, const engine::Object& a_selector) {
    for (const engine::Object* o = &a_button.object(); o && o != &a_selector; o = o->parent())
        if (!o->activeSelf()) return false;
    return true;
}

}  // namespace

void ToggleButtonSelector::EnsureGroup() {
    if (m_bGroupReady) return;
    m_bGroupReady = true;
    // The search fills only an empty list; a list that is already set keeps its order and so its
    // indexes.
    if (ToggleButtons.empty())
        for (ToggleButton* b : object().GetComponentsInChildren<ToggleButton>(true))
            if (ActiveBelow(*b, object())) ToggleButtons.emplace_back(b);
    Ref<ToggleButtonSelector> self(this);
    for (const auto& ref : ToggleButtons) {
        ToggleButton* b = ref.Get();
        if (!b) continue;
        // The listener holds a Ref, not a bare pointer, and checks it, in case a button fires
        // after the selector is gone.
        const int id = b->OnToggleChanged.AddListener([self](bool, ToggleButton* a_button) {
            ToggleButtonSelector* s = self.Get();
            if (!s) return;
            s->GroupUpdate(a_button);
            s->OnSelectorChanged.Invoke(s->m_nSelected, s->ToggleButtons);
        });
        m_subscriptions.push_back({ref, id});
    }
}

void ToggleButtonSelector::OnDestroy() {
    for (auto& s : m_subscriptions)
        if (ToggleButton* b = s.button.Get()) b->OnToggleChanged.RemoveListener(s.id);
    m_subscriptions.clear();
    HGameObject::OnDestroy();
}

ToggleButton* ToggleButtonSelector::At(int a_nIndex) const {
    if (a_nIndex < 0 || a_nIndex >= static_cast<int>(ToggleButtons.size())) return nullptr;
    return ToggleButtons[static_cast<size_t>(a_nIndex)].Get();
}

void ToggleButtonSelector::GroupUpdate(ToggleButton* a_button) {
    if (MultiSelect) {
        // No single index describes several switches, so it is -1 and listeners read the buttons
        // passed with the event.
        m_nSelected = -1;
        return;
    }
    for (size_t i = 0; i < ToggleButtons.size(); ++i) {
        ToggleButton* b = ToggleButtons[i].Get();
        if (!b) continue;
        if (b == a_button) {
            // After a press the button has already changed. Pressing the chosen one off finds On()
            // false: with AllowUncheckOnRadio the group ends at -1, without it the button is
            // switched on again and keeps its index.
            const bool on = b->On() || !AllowUncheckOnRadio;
            b->SetOn(on);
            m_nSelected = on ? static_cast<int>(i) : -1;
        } else {
            b->SetOn(false);
        }
    }
}

void ToggleButtonSelector::Select(int a_nIndex, bool a_bCallback) {
    EnsureGroup();
    ToggleButton* b = At(a_nIndex);
    if (!b) return;
    DefaultIndex = m_nSelected = a_nIndex;
    if (a_bCallback)
        b->SetButtonOn(true);
    else
        GroupUpdate(b);
}

void ToggleButtonSelector::Unselect(int a_nIndex, bool a_bCallback) {
    EnsureGroup();
    ToggleButton* b = At(a_nIndex);
    if (!b) return;
    // In a radio group that allows no uncheck, the callback path ends with the button on again.
    if (a_bCallback)
        b->SetButtonOn(false);
    else
        b->SetOn(false);
}

void ToggleButtonSelector::SelectAll(bool a_bCallback) {
    EnsureGroup();
    if (!MultiSelect) return;
    // With the callback each button is treated as pressed: OnButtonClick fires too, and a button
    // without AutoToggle stays as it is. Three buttons with AutoToggle give three
    // OnSelectorChanged events.
    for (const auto& ref : ToggleButtons)
        if (ToggleButton* b = ref.Get()) a_bCallback ? b->OnBtnOn() : b->SetOn(true);
}

void ToggleButtonSelector::UnselectAll(bool a_bCallback) {
    EnsureGroup();
    if (!MultiSelect) return;
    for (const auto& ref : ToggleButtons)
        if (ToggleButton* b = ref.Get()) a_bCallback ? b->OnBtnOff() : b->SetOn(false);
}

void ToggleButtonSelector::SetInteractable(bool a_bInteractable) {
    m_bInteractable = a_bInteractable;
    for (const auto& ref : ToggleButtons)
        if (ToggleButton* b = ref.Get()) b->SetInteractable(a_bInteractable);
}

VESKO_COMPONENT(ToggleButtonSelector,
                .Base<HGameObject>()
                    .Field("OnSelectorChanged", &ToggleButtonSelector::OnSelectorChanged)
                    .Field("ToggleButtons", &ToggleButtonSelector::ToggleButtons)
                    .Field("MultiSelect", &ToggleButtonSelector::MultiSelect)
                    .Field("DefaultIndex", &ToggleButtonSelector::DefaultIndex)
                    .Field("ClearButtonsOnInit", &ToggleButtonSelector::ClearButtonsOnInit)
                    .Field("AllowUncheckOnRadio", &ToggleButtonSelector::AllowUncheckOnRadio)
                    .Method("SetSelectedIndex", &ToggleButtonSelector::SetSelectedIndex)
                    .Method("SetInteractable", &ToggleButtonSelector::SetInteractable));

}  // namespace vesko
