/*
 * Turns a tab index into a current view stack in two steps. SelectTab records the index at once
 * and waits until a navigation exists; ShowSelectedTab then works from the recorded index,
 * switching the stack, filling it if empty, and informing the buttons and the listeners. Awake has
 * to come first, because it draws the number that the stack names are built from.
 */
#include "framework/ui/navigation/HTabManager.h"

#include <algorithm>

#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Canvas.h"

namespace vesko {

// The number and the selected tab stay at -1. Were the index copied too, SelectTab in the copy's
// Awake could take its default tab for the selected one and do nothing.
HTabManager::HTabManager(const HTabManager& a_other)
    : HGameObject(a_other),
      OnTabChanged(a_other.OnTabChanged),
      AutoStart(a_other.AutoStart),
      DefaultTabIndex(a_other.DefaultTabIndex),
      TabFirstViews(a_other.TabFirstViews),
      TabUI(a_other.TabUI),
      TabSelector(a_other.TabSelector) {}

// The separator keeps the two numbers apart: manager 1 with tab 12 gives "1_T12", manager 11 with
// tab 2 gives "11_T2".
std::string HTabManager::ViewStackName(int a_nTabManagerID, int a_nTabIndex) {
    return std::to_string(a_nTabManagerID) + "_T" + std::to_string(a_nTabIndex);
}

void HTabManager::Awake() {
    HGameObject::Awake();
    m_nTabManagerID = _TabManagerIndex++;
    if (AutoStart) {
        // A default past the last tab is not clamped: SelectTab ignores it, and the bar is shown
        // with no tab selected.
        SelectTab(std::max(DefaultTabIndex, 0));
        ShowTab(true);
    } else {
        ShowTab(false);
    }
}

void HTabManager::SelectTab(int a_nTabIndex) {
    if (a_nTabIndex < 0 || a_nTabIndex >= static_cast<int>(TabFirstViews.size()) ||
        a_nTabIndex == m_nTabIndex)
        return;
    m_nTabIndex = a_nTabIndex;
    // The manager may be destroyed during the wait, so the action holds a Ref and checks it
    // instead of capturing this.
    engine::Ref<HTabManager> self(this);
    WaitUntil([] { return Navigation::current() != nullptr; },
              [self] {
                  if (HTabManager* m = self.Get(); m && !m->IsDestroyed()) m->ShowSelectedTab();
              });
}

// Reads the index when it runs, not when the tab was chosen: if tabs 1 and 2 are selected before a
// navigation exists, both runs show tab 2. After InitTab the index is -1 and the run ends here.
void HTabManager::ShowSelectedTab() {
    Navigation* nav = Navigation::current();
    const int tab = m_nTabIndex;
    if (!nav || tab < 0 || tab >= static_cast<int>(TabFirstViews.size())) return;
    const std::string name = ViewStackName(m_nTabManagerID, tab);
    nav->SelectViewStack(name);
    // Only an empty stack gets the first screen; a tab visited before comes back with its history.
    // If the template yields nothing, the selection still goes through and the listeners are told.
    if (!nav->GetCurView())
        if (HView* first =
                InstantiateTemplate<HView>(TabFirstViews[static_cast<size_t>(tab)], &nav->object()))
            nav->PushView(first, HParams(), name);
    if (ToggleButtonSelector* selector = TabSelector.Get()) selector->Select(tab, false);
    OnTabChanged.Invoke(tab);
}

void HTabManager::ShowTab(bool a_bShow) {
    engine::Object* bar = TabUI.Get();
    // The sorting below is therefore applied when the bar goes from hidden to shown, not on
    // repeated calls.
    if (!bar || bar->activeSelf() == a_bShow) return;
    bar->SetActive(a_bShow);
    if (!a_bShow) return;
    if (engine::Canvas* canvas = bar->GetComponentInChildren<engine::Canvas>(true)) {
        canvas->SetSortingLayerName("Default");
        canvas->SetSortingOrder(kTabBarSortingOrder);
    }
}

VESKO_COMPONENT(HTabManager, .Base<HGameObject>()
                                 .Field("OnTabChanged", &HTabManager::OnTabChanged)
                                 .Field("AutoStart", &HTabManager::AutoStart)
                                 .Field("DefaultTabIndex", &HTabManager::DefaultTabIndex)
                                 .Field("TabFirstViews", &HTabManager::TabFirstViews)
                                 .Field("TabUI", &HTabManager::TabUI)
                                 .Field("TabSelector", &HTabManager::TabSelector)
                                 .Method("SelectTab", &HTabManager::SelectTab)
                                 .Method("ShowTab", &HTabManager::ShowTab)
                                 .Method("InitTab", &HTabManager::InitTab));

}  // namespace vesko
