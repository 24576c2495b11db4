#pragma once

#include <string>
#include <vector>

#include "framework/core/dispatch/HGameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"
#include "platform/engine/templates/ResourceRefs.h"

namespace vesko {

class HView;
class ToggleButtonSelector;

// A tab bar whose tabs each keep their own history of screens: every tab has a view stack of its own in the
// navigation, named after the manager's number and the tab ("0_T1"), so that tabs of different managers
// never share one. Selecting a tab makes its stack current, which hides the other stacks' screens; the first
// selection of a tab pushes its first screen. The tab buttons follow the selected tab. Templates bind the
// buttons to SelectTab; nothing else calls it.
class HTabManager : public HGameObject {
public:
    // Above the screens, below the popups (whose orders start at 10000).
    static constexpr int kTabBarSortingOrder = 9999;

    engine::UIEvent<int> OnTabChanged;
    // Select the default tab and show the bar at creation.
    bool AutoStart = false;
    // Below 0 counts as 0.
    int DefaultTabIndex = 0;
    // The first screen of each tab; there are as many tabs.
    std::vector<engine::TemplateRefOf<HView>> TabFirstViews;
    engine::Ref<engine::Object> TabUI;
    engine::Ref<ToggleButtonSelector> TabSelector;

    HTabManager() = default;
    // A copy takes the editor settings and the persistent listeners; it gets its own number when created.
    HTabManager(const HTabManager& a_other);

    // A tab out of range, or the one selected already, is ignored.
    void SelectTab(int a_nTabIndex);
    void ShowTab(bool a_bShow);
    // Forgets the selected tab, so that the next selection of any tab runs in full.
    void InitTab() { m_nTabIndex = -1; }

    int TabIndex() const { return m_nTabIndex; }
    int TabManagerID() const { return m_nTabManagerID; }
    // The view stack of a manager's tab.
    static std::string ViewStackName(int a_nTabManagerID, int a_nTabIndex);

    void Awake() override;

private:
    void ShowSelectedTab();

    // Managers created so far in the process; a number is never given twice.
    static inline int _TabManagerIndex = 0;
    int m_nTabManagerID = -1;
    int m_nTabIndex = -1;
};

}  // namespace vesko
