// A parent in `vesko` reaches the disease trends from the side menu: the ranking from the loopback server,
// the switch to the change ranking, the fourth row's information popup with its chart, the next disease and
// back to the list. Taps go through the engine's input.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "features/home/PopupMenu.h"
#include "features/home/ViewMain.h"
#include "features/maps/epidemic/PopupEpidemicInfo.h"
#include "features/maps/epidemic/ViewEpidemic.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/chart/Chart.h"
#include "platform/phone/push/PushService.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// Six diseases over four weeks; in the change ranking the fourth row is disease 3 ("few cases, many last
// week"), followed by disease 4 (cases last week only).
constexpr const char* kReply =
    R"({"rc": "1", "notice": {"content": ""},
  "data": [
  {"dzNum": "1", "weekago_1": "100", "weekago_2": "50", "weekago_3": "40", "weekago_4": "30"},
  {"dzNum": "2", "weekago_1": "24", "weekago_2": "0", "weekago_3": "10", "weekago_4": "10"},
  {"dzNum": "3", "weekago_1": "1", "weekago_2": "8", "weekago_3": "0", "weekago_4": "0"},
  {"dzNum": "4", "weekago_1": "0", "weekago_2": "100", "weekago_3": "50", "weekago_4": "20"},
  {"dzNum": "5", "weekago_1": "0", "weekago_2": "0", "weekago_3": "0", "weekago_4": "0"},
  {"dzNum": "6", "weekago_1": "675", "weekago_2": "242", "weekago_3": "100", "weekago_4": "40"}]})";

// Gathers the visible rows in child order, so index 3 is the fourth row. A missing view, list,
// scroll rect or content gives an empty vector instead of a crash, which lets the function be
// polled while the screen is still being built. The pointers are raw and should be fetched again
// after the list changes.
std::vector<engine::Object*> Rows(ViewEpidemic* a_view) {
    std::vector<engine::Object*> rows;
    HScrollRect* list = a_view ? a_view->m_scrollRect.Get() : nullptr;
    engine::RectTransform* content = list && list->scrollRect ? list->scrollRect->content() : nullptr;
    if (!content) return rows;
    for (size_t i = 0; i < content->object().childCount(); ++i) {
        engine::Object* row = content->object().GetChild(i);
        // Inactive children and those already marked for destruction are left out, so leftovers of
        // a rebuild do not inflate the count that ListSettled compares.
        if (row->activeSelf() && !row->IsDestroyPending()) rows.push_back(row);
    }
    return rows;
}

// The order of the checks matters: the null test guards the later dereferences. The row count must
// match exactly, so an answered but still incomplete list keeps the caller waiting.
bool ListSettled(ViewEpidemic* a_view, size_t a_nRows) {
    return a_view && a_view->IsReplied() && a_view->m_scrollRect && !a_view->m_scrollRect->IsListUpdating() &&
           Rows(a_view).size() == a_nRows;
}

std::string TextOf(HDicObject* a_screen, const char* a_szName) {
    engine::Text* text = a_screen ? a_screen->Texts[a_szName] : nullptr;
    return text ? text->text() : "<none>";
}

// A missing or inactive button returns false without a tap being sent, so the caller's assertion
// stops the test at that step.
bool TapButton(test::AppWorld& a_world, HDicObject* a_screen, const char* a_szButton) {
    engine::Button* button = a_screen ? a_screen->Buttons[a_szButton] : nullptr;
    return button && button->object().activeInHierarchy() && a_world.ui().Tap(button->object());
}

}  // namespace

TEST(EpidemicMenuRoadTest, FromTheSideMenuThroughBothRankingsToThePopupAndBack) {
    // Declared before the world, so it is destroyed after it and the locale setting outlasts the
    // whole run.
    test::ScopedEnv env;
    env.Set("LC_ALL", "ko_KR.UTF-8");
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
    // The login and this reply are both in place before Start, so the app never runs without them.
    world.server.Override("GetDiagnosisList_V2",
                          test::ScriptedReply{200, std::string("<response>") + kReply + "</response>"});
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
    ASSERT_TRUE(world.StepUntil([] { return Locale::current() == "kr"; }));
    world.StepFrames(5);
    // Clears popups left over the main screen before the menu button is tapped.
    Navigation::current()->PopPopupAll(true);
    world.StepFrames(2);

    ASSERT_TRUE(TapButton(world, ViewMain::current(), "BtnMenu"));
    ASSERT_TRUE(world.StepUntil([] { return PopupMenu::current() && PopupMenu::current()->isOpen(); }));
    ASSERT_TRUE(TapButton(world, PopupMenu::current(), "BtnMenu04")) << "the trends row is shown";
    // Four diseases in kReply (1, 2, 3 and 6) have a non-zero weekago_1, matching the four rows
    // awaited here.
    ASSERT_TRUE(world.StepUntil([&] {
        return world.TopView() == "ViewEpidemic" && !PopupMenu::current() &&
               ListSettled(ViewEpidemic::current(), 4);
    }));
    const auto& events = world.push().events();
    EXPECT_NE(std::find(events.begin(), events.end(), "H_TrendyWarning"), events.end());
    ViewEpidemic* view = ViewEpidemic::current();
    // Fatal on a mismatch, which protects the [0] access that follows.
    ASSERT_EQ(world.server.Calls("GetDiagnosisList_V2").size(), 1u);
    EXPECT_EQ(world.server.Calls("GetDiagnosisList_V2")[0].Field("date").value_or("").size(), 10u)
        << "yyyy-MM-dd";

    world.StepFrames(50);
    ASSERT_TRUE(TapButton(world, view, "BtnIncDec"));
    // Five rows instead of four also shows that the switch took effect; only disease 5 is zero in
    // all four weeks.
    ASSERT_TRUE(world.StepUntil([&] { return ListSettled(view, 5); }));
    world.StepFrames(50);
    std::vector<engine::Object*> rows = Rows(view);
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_TRUE(world.ui().Tap(*rows[3])) << "the fourth row is on the screen and not covered";
    ASSERT_TRUE(world.StepUntil([] { return PopupEpidemicInfo::current() != nullptr; }));
    world.StepFrames(50);
    PopupEpidemicInfo* popup = PopupEpidemicInfo::current();
    EXPECT_EQ(popup->m_nCurIndex, 3);
    // Only the part of the name before the first underscore is expected; without one, find gives
    // npos and substr keeps the whole string.
    EXPECT_EQ(TextOf(popup, "TextTitle"),
              Language::GetString("diagnosis_3").substr(0, Language::GetString("diagnosis_3").find('_')));
    ASSERT_NE(popup->m_graphChart.Get(), nullptr);

    ASSERT_TRUE(TapButton(world, popup, "BtnNext"));
    ASSERT_TRUE(world.StepUntil([&] { return popup->m_nCurIndex == 4; }));
    // Disease 4 has 0 for weekago_1 after 100 the week before. The expected sign is the full-width
    // ％, not the ASCII one.
    EXPECT_EQ(TextOf(popup, "TextPercent"), "0％");
    world.StepFrames(50);
    ASSERT_TRUE(TapButton(world, popup, "BtnOK"));
    ASSERT_TRUE(world.StepUntil([] { return PopupEpidemicInfo::current() == nullptr; }));
    EXPECT_EQ(world.TopView(), "ViewEpidemic");
    // The same object is still current, so closing the popup returned to the existing list.
    EXPECT_EQ(ViewEpidemic::current(), view);
    EXPECT_EQ(world.server.Calls("GetDiagnosisList_V2").size(), 1u) << "one request per opening";
}
