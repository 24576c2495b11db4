/*
 * Drives the chart screen through its own buttons and checks what it then shows: the date text,
 * the time window, the tabs and the points in the charts. Each test pushes the screen with Open,
 * taps a path below Canvas/Root and reads the state back through small helpers, with engine passes
 * stepped in between so that the screen can react. The date picker is a fake that only records its
 * requests, so a test has to answer it by hand. Two readings and one dose, seeded for different
 * days, tell the windows apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/device/push/FirebaseManager.h"
#include "features/home/chart/ChartFever.h"
#include "features/home/chart/ViewTimelineChart.h"
#include "framework/core/text/Contrast.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/TabButtons.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/chart/Chart.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/home/chart/ChartFixture.h"
#include "tests/support/FakeUiHooks.h"
#include "tests/support/StubScreens.h"
#include "tests/support/UiDriver.h"

using namespace vesko;

namespace {

class ViewTimelineChartTest : public test::ChartFixture {
protected:
    ViewTimelineChartTest() {
        FirebaseManager::ResetForTests();
        // Created before any screen is pushed, because opening the chart screen is expected to log
        // an event.
        m_analytics = engine::Object::Create("FirebaseManager")->AddComponent<FirebaseManager>();
        if (!Navigation::current()) InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepPasses(3);
        // The records lie on 18 December 04:00 (ear), 16 December 09:00 (armpit) and 13 December
        // 08:00 (dose). A one-day window therefore holds the first alone, three days add the
        // second, and seven days add the dose.
        AddReading(At(Day().AddHours(4)), "38.6", 0);
        AddReading(At(Day(-2).AddHours(9)), "39.2", 1);
        AddDose(At(Day(-5).AddHours(8)), "5", 1);
    }
    // Runs before the destructor of ChartFixture, so the navigation and its screens go first and
    // the canvas after them.
    ~ViewTimelineChartTest() override {
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        engine::Object::Destroy(&m_analytics->object());
        world.engine.StepFrame();
        FirebaseManager::ResetForTests();
    }

    ViewTimelineChart* Open() {
        HView* view = Navigation::current()->PushView("ViewTimelineChart");
        world.engine.StepPasses(2);
        return view ? view->object().GetComponent<ViewTimelineChart>() : nullptr;
    }
    // Returns whether the driver's tap hit the object. A wrong path fails the test here and
    // returns false, so callers can wrap the call in ASSERT_TRUE.
    bool Tap(ViewTimelineChart& a_view, const std::string& a_strPath) {
        engine::Object* o = a_view.object().Find("Canvas/Root/" + a_strPath);
        EXPECT_NE(o, nullptr) << a_strPath;
        if (!o) return false;
        const bool hit = m_ui.Tap(*o);
        world.engine.StepPasses(1);
        return hit;
    }
    // A button that cannot be found counts as not shown.
    static bool NextShown(ViewTimelineChart& a_view) {
        engine::Object* o = a_view.object().Find("Canvas/Root/DateBar/BtnDateNext");
        return o && o->activeSelf();
    }
    static std::string DateText(ViewTimelineChart& a_view) {
        engine::Object* o = a_view.object().Find("Canvas/Root/DateBar/TextDate");
        engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "none";
    }
    static std::string Window(ViewTimelineChart& a_view) {
        return At(a_view.windowFrom()) + " - " + At(a_view.windowTo());
    }
    static phone::Chart* Fever(ViewTimelineChart& a_view) {
        ChartFever* chart = a_view.m_objChart.Get();
        return chart ? chart->feverChart() : nullptr;
    }
    // The answer of the date picker opened last, with the picked day.
    void AnswerPicker(bool a_bOk, const DateTime& a_dtDay) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_FALSE(m_hooks.fake().pickers.empty()) << "no picker was opened";
        // The request is moved out before the list is cleared, since clearing destroys its
        // elements. Clearing before the callback runs leaves the list ready for the next picker,
        // which the caller expects to be the only one.
        auto request = std::move(m_hooks.fake().pickers.back());
        m_hooks.fake().pickers.clear();
        EXPECT_FALSE(request.bTime) << "a date picker";
        request.cb(a_bOk, a_dtDay);
        world.engine.StepPasses(2);
    }

    test::ScopedUiHooks m_hooks;
    test::UiDriver m_ui{world.engine.te()};
    FirebaseManager* m_analytics = nullptr;
};

TEST_F(ViewTimelineChartTest, OpeningShowsTheDayUpToTheComingMidnight) {
    phone::PushService& service = phone::PushService::Of(world.engine.te().engine());
    // Counted first because setting up may already have logged events; opening must add exactly
    // one.
    const size_t before = service.events().size();
    ViewTimelineChart* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ViewTimelineChart::current(), view);
    ASSERT_EQ(service.events().size(), before + 1);
    EXPECT_EQ(service.events().back(), "P_TemperatureGraph");
    EXPECT_EQ(view->m_nTabIndex, 0);
    EXPECT_EQ(DateText(*view), "2026-12-18");
    EXPECT_EQ(Window(*view), "2026-12-18 00:00:00 - 2026-12-19 00:00:00");
    // The window already ends at the coming midnight, so there is no later day to step to.
    EXPECT_FALSE(NextShown(*view));
    ASSERT_NE(Fever(*view), nullptr);
    const auto ear = Points(Fever(*view), "Chart01");
    ASSERT_EQ(ear.size(), 1u) << "the chart read the day's readings itself";
    // The horizontal value is minutes from the start of the window: 04:00 is 4 * 60 = 240.
    EXPECT_EQ(ear[0].first, 240);
    EXPECT_NEAR(ear[0].second, 38.6, 1e-4);
    // Six divisions over 24 hours put a main line every 4 hours.
    EXPECT_EQ(Fever(*view)->horizontalAxis()->MainDivisions, 6);
}

TEST_F(ViewTimelineChartTest, TheDayStepsBackAndForthAndNeverPastToday) {
    ViewTimelineChart* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Tap(*view, "DateBar/BtnDatePrev"));
    EXPECT_EQ(DateText(*view), "2026-12-17");
    EXPECT_EQ(Window(*view), "2026-12-17 00:00:00 - 2026-12-18 00:00:00");
    EXPECT_TRUE(NextShown(*view));
    // The window now ends at 18 December 00:00, four hours before that reading.
    EXPECT_TRUE(Points(Fever(*view), "Chart01").empty()) << "the 4:00 reading is outside";

    ASSERT_TRUE(Tap(*view, "DateBar/BtnDateNext"));
    EXPECT_EQ(DateText(*view), "2026-12-18");
    EXPECT_EQ(Window(*view), "2026-12-18 00:00:00 - 2026-12-19 00:00:00");
    EXPECT_FALSE(NextShown(*view));
}

TEST_F(ViewTimelineChartTest, TabsChooseTheWindowLengthAndAreColouredByTheChoice) {
    ViewTimelineChart* view = Open();
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* tab;
        int index;
        const char* window;
        int divisions;
        size_t armpit, doses;
    };
    // Each window ends at the coming midnight and reaches back by whole days: 19 - 3 = 16 and 19 -
    // 7 = 12 December. Six divisions of three days are 12 hours each, seven of seven days are one
    // day each. BtnDay1 comes last because it is the tab chosen on opening, and a chosen tab is
    // not interactable.
    const Case cases[] = {
        {"BtnDay3", 1, "2026-12-16 00:00:00 - 2026-12-19 00:00:00", 6, 1, 0},
        {"BtnDay7", 2, "2026-12-12 00:00:00 - 2026-12-19 00:00:00", 7, 1, 1},
        {"BtnDay1", 0, "2026-12-18 00:00:00 - 2026-12-19 00:00:00", 6, 0, 0},
    };
    // In the order of m_nTabIndex, so that i can be compared with c.index.
    const char* tabs[] = {"BtnDay1", "BtnDay3", "BtnDay7"};
    for (const Case& c : cases) {
        ASSERT_TRUE(Tap(*view, std::string("Tabs/") + c.tab)) << c.tab;
        EXPECT_EQ(view->m_nTabIndex, c.index) << c.tab;
        EXPECT_EQ(Window(*view), c.window) << c.tab;
        EXPECT_EQ(Fever(*view)->horizontalAxis()->MainDivisions, c.divisions) << c.tab;
        EXPECT_EQ(Points(Fever(*view), "Chart02").size(), c.armpit) << c.tab;
        EXPECT_EQ(Points(view->m_objChart->reducerChart(), "Chart01").size(), c.doses) << c.tab;
        for (int i = 0; i < 3; ++i) {
            const bool chosen = i == c.index;
            engine::Object* tab = view->object().Find(std::string("Canvas/Root/Tabs/") + tabs[i]);
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->GetComponent<engine::Button>()->interactable(), !chosen)
                << c.tab << " " << tabs[i];
            const engine::Color fill = tab->GetComponent<engine::Image>()->color();
            const engine::Color text = tab->GetComponentInChildren<engine::Text>(true)->color();
            EXPECT_EQ(fill, chosen ? engine::Color(1, 1, 1, 1) : tab_buttons::kOffFill)
                << c.tab << " " << tabs[i];
            EXPECT_EQ(text, chosen ? engine::Color(0, 0, 0, 1) : tab_buttons::kOffText)
                << c.tab << " " << tabs[i];
            // The chosen tab is black on white and passes easily; the bound matters for the
            // colours of the two other tabs.
            EXPECT_GE(contrast::Ratio(text, fill), 4.5)
                << c.tab << " " << tabs[i] << ": the label reads on its tab";
        }
    }
}

TEST_F(ViewTimelineChartTest, ThePickedDayIsTakenUnlessItLiesAfterNow) {
    ViewTimelineChart* view = Open();
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* name;
        bool ok;
        DateTime picked;
        const char* date;
        bool alert;
    };
    // The cases build on each other, as the screen stays open. The refused and the cancelled pick
    // must leave 18 December in place, the third moves to the 15th, and the last comes back from
    // there.
    const Case cases[] = {
        {"tomorrow", true, Day(1), "2026-12-18", true},
        {"cancelled", false, Day(-4), "2026-12-18", false},
        {"three days ago", true, Day(-3), "2026-12-15", false},
        {"today, at the chosen time of day", true, Day(), "2026-12-18", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Tap(*view, "DateBar/TextDate")) << c.name;
        ASSERT_EQ(m_hooks.fake().pickers.size(), 1u) << c.name;
        // The first ten characters of the picker's default are its date part, as in "2026-12-18".
        EXPECT_EQ(DateText(*view),
                  HString::ToDateTimeToA(m_hooks.fake().pickers[0].dateDefault).substr(0, 10))
            << c.name << ": opened at the chosen day";
        // Taken before the answer, to show that a refused day leaves the window alone.
        const std::string window = Window(*view);
        AnswerPicker(c.ok, c.picked);
        EXPECT_EQ(DateText(*view), c.date) << c.name;
        HPopup* popup = Navigation::current()->GetCurPopup();
        EXPECT_EQ(popup != nullptr, c.alert) << c.name;
        if (popup) {
            EXPECT_EQ(popup->Params.GetString("Message").value_or(""), "over time");
            EXPECT_EQ(popup->Params.GetString("PosBtnText").value_or(""), "ok");
            EXPECT_EQ(popup->Params.GetString("NegBtnText").value_or("x"), "");
            EXPECT_EQ(Window(*view), window) << "the chart stays";
            // Without this the popup would still be the current one in the next case, which
            // expects none.
            Navigation::current()->PopPopup();
            world.engine.StepPasses(2);
        }
    }
    // The last pick was Day(), which is midnight, yet the selected date carries 10:05: the day
    // comes from the picker and the time does not.
    EXPECT_EQ(view->m_dateSelected, DateTime(2026, 12, 18, 10, 5)) << "today keeps the time of day";
}

TEST_F(ViewTimelineChartTest, TheChartButtonSwitchesValueLabelsBackAndForth) {
    ViewTimelineChart* view = Open();
    ASSERT_NE(view, nullptr);
    // Labels are on when the screen opens, so the first tap turns them off and the second turns
    // them on again.
    for (bool expected : {false, true}) {
        ASSERT_TRUE(Tap(*view, "BtnChart"));
        EXPECT_EQ(view->m_objChart->GetItemLabelOn(), expected);
        EXPECT_EQ(Fever(*view)->itemLabel()->On, expected);
    }
}

TEST_F(ViewTimelineChartTest, BackAndTimelineLeaveTheScreen) {
    // Stands in for the real timeline screen, so that pushes to it can be counted and their
    // parameters read.
    test::StubScreens stubs;
    stubs.Add(*Navigation::current(), "ViewTimeline");
    struct Case {
        const char* name;
        const char* button;  // none: the back key
        int timelines;
    };
    // The timeline case comes last: the stub's count must still be 0 after both ways back.
    const Case cases[] = {
        {"back button", "Topbar/BtnBack", 0},
        {"back key", nullptr, 0},
        {"timeline", "Topbar/BtnTimeline", 1},
    };
    for (const Case& c : cases) {
        // Every case needs a screen of its own, because the one before has closed its screen.
        ViewTimelineChart* view = Open();
        ASSERT_NE(view, nullptr) << c.name;
        if (c.button)
            ASSERT_TRUE(Tap(*view, c.button)) << c.name;
        else
            EXPECT_FALSE(view->OnBtnEscape()) << c.name << ": the stack pops nothing by itself";
        world.engine.StepPasses(3);
        EXPECT_EQ(ViewTimelineChart::current(), nullptr) << c.name;
        EXPECT_EQ(stubs.Count("ViewTimeline"), c.timelines) << c.name;
    }
    ASSERT_NE(stubs.Last("ViewTimeline"), nullptr);
    EXPECT_EQ(stubs.Last("ViewTimeline")->lastBag.Count(), 0) << "pushed without parameters";
    EXPECT_TRUE(stubs.Last("ViewTimeline")->open());
}

}  // namespace
