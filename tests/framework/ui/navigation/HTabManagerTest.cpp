/*
 * Tests a tab manager that gives each tab a view stack of its own in the navigation. Selecting a
 * tab makes the stack named from the manager's id and the tab index current, for example 3_T1,
 * puts the tab's first screen there if the stack has none, and updates the toggle buttons and the
 * OnTabChanged listeners. TabWorld builds managers inactive: a test sets their fields, then calls
 * Open. A selection made while there is no navigation is held until one exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/navigation/HTabManager.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/support/framework/FolderWorld.h"

using namespace vesko::test::ui;
using namespace vesko::engine;
using vesko::HTabManager;
using vesko::HView;
using vesko::ToggleButton;
using vesko::ToggleButtonSelector;

namespace {

// Two tab screens in templates, a navigation, and a manager whose bar (with a canvas of its own) holds a
// toggle button per tab. The manager stays inactive until Open, so that a test can set it up first.
struct TabWorld : FolderWorld {
    TabWorld()
        : FolderWorld({{"Tab/Home", ScreenTemplate("Home")},
                       {"Tab/Diary", ScreenTemplate("Diary")},
                       {"Tab/Detail", ScreenTemplate("Detail")}}) {}

    void MakeNavigation() {
        nav = Object::Create("Navigation")->AddComponent<vesko::Navigation>();
        // Detail alone is listed, for the push by name. The first screens of the tabs come from
        // the manager's own TabFirstViews.
        nav->ChildViews.push_back({{"Tab/Detail"}});
        StepFrame();
    }
    // A second call overwrites canvas and selector and appends to toggles, so after it those
    // fields no longer describe the first manager. The listeners of both managers write to the
    // same changes list.
    HTabManager* MakeManager() {
        Object* root = Object::Create("Tabs");
        root->SetActive(false);
        auto* manager = root->AddComponent<HTabManager>();
        manager->TabFirstViews = {{{"Tab/Home"}}, {{"Tab/Diary"}}};
        Object* bar = Object::Create("TabBar", root);
        // Hidden at first, so that showing the bar is a real change. ShowTab(true) on a bar
        // already visible leaves the canvas order alone.
        bar->SetActive(false);
        bar->AddComponent<RectTransform>();
        Object* barCanvas = Object::Create("Canvas", bar);
        barCanvas->AddComponent<RectTransform>();
        canvas = barCanvas->AddComponent<Canvas>();
        selector = bar->AddComponent<ToggleButtonSelector>();
        for (int i = 0; i < 2; ++i) {
            Object* b = Object::Create("Tab" + std::to_string(i), bar);
            auto* toggle = b->AddComponent<ToggleButton>();
            toggle->ObjStatusOn.Reset(Object::Create("On", b));
            toggle->ObjStatusOff.Reset(Object::Create("Off", b));
            selector->ToggleButtons.emplace_back(toggle);
            toggles.push_back(toggle);
        }
        manager->TabUI.Reset(bar);
        manager->TabSelector.Reset(selector);
        manager->OnTabChanged.AddListener([this](int a_n) { changes.push_back(a_n); });
        return manager;
    }
    void Open(HTabManager* a_manager) { a_manager->object().SetActive(true); }
    // Inactive objects are counted too, so screens in hidden stacks are found. A count of 2 for
    // one manager would mean that a tab was given its first screen twice.
    int ClonesOf(const std::string& a_strName) const {
        int n = 0;
        for (HView* v : nav->object().GetComponentsInChildren<HView>(true))
            n += v->object().name() == a_strName + "(Clone)" ? 1 : 0;
        return n;
    }
    std::string CurrentName() { return nav->GetCurView() ? nav->GetCurView()->object().name() : "none"; }

    vesko::Navigation* nav = nullptr;
    Canvas* canvas = nullptr;
    ToggleButtonSelector* selector = nullptr;
    std::vector<ToggleButton*> toggles;
    std::vector<int> changes;
};

}  // namespace

TEST(HTabManagerTest, EachTabKeepsItsOwnStack) {
    TabWorld w;
    w.MakeNavigation();
    HTabManager* m = w.MakeManager();
    w.Open(m);
    const int id = m->TabManagerID();
    m->SelectTab(1);
    EXPECT_EQ(w.nav->ViewStackName(), std::to_string(id) + "_T1");
    EXPECT_EQ(w.CurrentName(), "Diary(Clone)");
    EXPECT_EQ(w.changes, (std::vector<int>{1}));
    EXPECT_EQ(w.selector->SelectedIndex(), 1) << "the buttons follow";
    EXPECT_TRUE(w.toggles[1]->On());
    EXPECT_FALSE(w.toggles[0]->On());
    // Lands on the stack of tab 1, which is current, above Diary. That is why the stack holds 2
    // views when the tab is selected again.
    HView* detail = w.nav->PushView("Detail");
    ASSERT_NE(detail, nullptr);

    m->SelectTab(0);
    EXPECT_EQ(w.nav->ViewStackName(), std::to_string(id) + "_T0");
    EXPECT_EQ(w.CurrentName(), "Home(Clone)");
    EXPECT_FALSE(detail->object().activeInHierarchy()) << "the other stack is hidden";
    m->SelectTab(1);
    EXPECT_EQ(w.nav->GetCurView(), detail) << "as it was left";
    EXPECT_EQ(w.nav->GetViewCount(), 2);
    EXPECT_EQ(w.ClonesOf("Diary"), 1);
    EXPECT_EQ(w.ClonesOf("Home"), 1);
    EXPECT_EQ(w.changes, (std::vector<int>{1, 0, 1}));
}

TEST(HTabManagerTest, RepeatedOrOutOfRangeSelectionsAreIgnored) {
    TabWorld w;
    w.MakeNavigation();
    HTabManager* m = w.MakeManager();
    w.Open(m);
    m->SelectTab(0);
    w.changes.clear();
    m->SelectTab(0);
    // With two tabs the valid indexes are 0 and 1, so -1 and 2 lie just outside on either side.
    m->SelectTab(-1);
    m->SelectTab(2);
    EXPECT_TRUE(w.changes.empty());
    EXPECT_EQ(m->TabIndex(), 0);

    // Putting the index back to -1 lifts the guard against repeats, while the stack in the
    // navigation and the screen in it remain.
    m->InitTab();
    EXPECT_EQ(m->TabIndex(), -1);
    m->SelectTab(0);
    EXPECT_EQ(w.changes, (std::vector<int>{0})) << "after InitTab the same tab runs in full";
    EXPECT_EQ(w.ClonesOf("Home"), 1) << "its stack has its screen already";
}

TEST(HTabManagerTest, AutoStartSelectsTheDefaultTabAndShowsTheBarAboveTheScreens) {
    struct Case {
        const char* name;
        bool autoStart;
        int defaultTab, tab;
        bool shown;
    };
    const Case cases[] = {
        {"auto start on tab 1", true, 1, 1, true},
        {"a negative default is tab 0", true, -3, 0, true},
        {"without auto start: nothing, bar hidden", false, 1, -1, false},
    };
    for (const auto& c : cases) {
        TabWorld w;
        w.MakeNavigation();
        HTabManager* m = w.MakeManager();
        // Both fields must be set before Open, since activation is when the manager acts on them.
        m->AutoStart = c.autoStart;
        m->DefaultTabIndex = c.defaultTab;
        // The bar begins in the opposite state, so the check after Open proves that the manager
        // changed it.
        m->TabUI->SetActive(!c.shown);
        w.Open(m);
        EXPECT_EQ(m->TabIndex(), c.tab) << c.name;
        EXPECT_EQ(m->TabUI->activeSelf(), c.shown) << c.name;
        // 9999 keeps the bar under popups, whose orders begin at 10005. A bar that was not shown
        // keeps the canvas's initial 0.
        EXPECT_EQ(w.canvas->sortingOrder(), c.shown ? 9999 : 0) << c.name;
        EXPECT_EQ(w.canvas->sortingLayerName(), "Default") << c.name;
    }
}

TEST(HTabManagerTest, ShowingAShownBarChangesNothing) {
    TabWorld w;
    w.MakeNavigation();
    HTabManager* m = w.MakeManager();
    w.Open(m);
    m->ShowTab(true);
    EXPECT_EQ(w.canvas->sortingOrder(), 9999);
    // 42 serves as a marker: if the next ShowTab(true) wrote the order again, it would read 9999.
    w.canvas->SetSortingOrder(42);
    m->ShowTab(true);
    EXPECT_EQ(w.canvas->sortingOrder(), 42);
    // Hiding and showing again is a real change, so the order is written anew and the marker is
    // lost.
    m->ShowTab(false);
    EXPECT_FALSE(m->TabUI->activeSelf());
    m->ShowTab(true);
    EXPECT_EQ(w.canvas->sortingOrder(), 9999);
}

TEST(HTabManagerTest, ManagersNeverShareStacks) {
    TabWorld w;
    w.MakeNavigation();
    HTabManager* first = w.MakeManager();
    w.Open(first);
    HTabManager* second = w.MakeManager();
    w.Open(second);
    // Ids rise by one per manager, so tab 0 of the first and tab 0 of the second get different
    // stack names within the one navigation.
    EXPECT_EQ(second->TabManagerID(), first->TabManagerID() + 1);
    first->SelectTab(0);
    second->SelectTab(0);
    EXPECT_EQ(w.nav->ViewStackName(), HTabManager::ViewStackName(second->TabManagerID(), 0));
    EXPECT_EQ(w.ClonesOf("Home"), 2) << "each manager's tab 0 has its own first screen";
}

TEST(HTabManagerTest, ASelectionWaitsForTheNavigation) {
    TabWorld w;
    HTabManager* m = w.MakeManager();
    w.Open(m);
    m->SelectTab(1);
    EXPECT_TRUE(w.changes.empty());
    // Its listener writes to the shared list, so if this selection ever ran, a 0 would turn up in
    // changes and a Home clone under the navigation.
    HTabManager* gone = w.MakeManager();
    w.Open(gone);
    gone->SelectTab(0);
    gone->Destroy();
    // Frames pass without a navigation, so the selection of the first manager has to outlast them,
    // and the destruction of the second can finish.
    w.StepFrames(2);
    w.MakeNavigation();
    w.StepFrames(2);
    EXPECT_EQ(w.changes, (std::vector<int>{1})) << "the destroyed manager's selection never ran";
    EXPECT_EQ(w.CurrentName(), "Diary(Clone)");
    EXPECT_EQ(w.ClonesOf("Home"), 0);
}
