// The chart screen in the running application: a signed-in member's week of readings and doses, the screen
// opened by name once the diary is open (as the main screen's chart button will), its tabs redrawing, and the
// way over to the timeline, driven by its buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/home/chart/ChartFever.h"
#include "features/home/chart/ViewTimelineChart.h"
#include "features/home/timeline/ViewTimeline.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/phone/chart/Chart.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
using std::chrono::minutes;

namespace {

class ChartScreenFlowTest : public ::testing::Test {
protected:
    ChartScreenFlowTest() {
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
    }

    // A reading every 6 hours and a dose every 12 hours over the last week, ear and armpit in turn.
    void SeedWeek() {
        ASSERT_TRUE(world.SeedChild(
            {{"_id", "7"}, {"name", "a"}, {"birthday", "2024-01-01 00:00:00"}, {"weight", "12"}}));
        AppData::current().DataCache.SetSelBabyID(7);
        int id = 100;
        for (int hours = 1; hours < 7 * 24; hours += 6) {
            const bool ear = (hours / 6) % 2 == 0;
            ASSERT_TRUE(world.SeedRecord({{"_id", std::to_string(++id)},
                                          {"baby_id", "7"},
                                          {"type", "1"},
                                          {"data_1", "38.5"},
                                          {"data_2", "C"},
                                          {"data_4", ear ? "0" : "1"}},
                                         minutes(hours * 60)));
            m_readings.push_back(HTime::Now().AddHours(-hours));
            if ((hours / 6) % 2 == 0) {
                ASSERT_TRUE(world.SeedRecord({{"_id", std::to_string(++id)},
                                              {"baby_id", "7"},
                                              {"type", "2"},
                                              {"data_1", "0"},
                                              {"data_2", "5"},
                                              {"data_4", "1"}},
                                             minutes(hours * 60 + 30)));
                m_doses.push_back(HTime::Now().AddHours(-hours).AddMinutes(-30));
            }
        }
    }
    static size_t Within(const std::vector<DateTime>& a_dates, const ViewTimelineChart& a_view) {
        size_t n = 0;
        for (const DateTime& d : a_dates)
            // Within a second of the seeding: the clock moved on a little since.
            n += d.AddSeconds(1) >= a_view.windowFrom() && d <= a_view.windowTo();
        return n;
    }
    static size_t Drawn(phone::Chart* a_chart) {
        size_t n = 0;
        for (const char* name : {"Chart01", "Chart02"})
            if (const phone::ChartSeries* s = a_chart ? a_chart->FindCategory(name) : nullptr)
                n += s->points.size();
        return n;
    }
    // A press of the button (the driver of the interface steps a test engine, not this process's).
    bool Press(const std::string& a_strPath) {
        ViewTimelineChart* view = ViewTimelineChart::current();
        engine::Object* o = view ? view->object().Find("Canvas/Root/" + a_strPath) : nullptr;
        engine::Button* button = o ? o->GetComponent<engine::Button>() : nullptr;
        if (!button || !button->IsInteractable()) return false;
        button->onClick().Invoke();
        world.StepFrames(2);
        return true;
    }

    test::AppWorld world;
    std::vector<DateTime> m_readings;
    std::vector<DateTime> m_doses;
};

TEST_F(ChartScreenFlowTest, TheChartScreenOverASignedInDiaryRedrawsItsTabsAndGivesWayToTheTimeline) {
    ASSERT_TRUE(world.Start());
    // Signed in with the diary open and the start routed to the main screen (its routing empties the stack);
    // the screen is pushed by name, as the main screen's chart button will.
    ASSERT_TRUE(world.StepUntil([&] {
        const AppData& model = AppData::current();
        return model.user.UserNo == 12 && model.dbFever && model.dbFever->IsInit() &&
               world.TopView() == "ViewMain";
    }));
    world.StepFrames(10);
    const std::vector<std::string> under = world.Views();
    SeedWeek();
    ASSERT_NE(Navigation::current()->PushView("ViewTimelineChart"), nullptr);
    ASSERT_TRUE(world.StepUntil(
        [] { return ViewTimelineChart::current() && ViewTimelineChart::current()->m_nTabIndex == 0; }));
    world.StepFrames(2);
    ViewTimelineChart* view = ViewTimelineChart::current();
    ChartFever* chart = view->m_objChart.Get();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(Drawn(chart->feverChart()), Within(m_readings, *view)) << "today's readings";

    struct Case {
        const char* tab;
        int days;
        int divisions;
    };
    for (const Case& c : {Case{"Tabs/BtnDay3", 3, 6}, Case{"Tabs/BtnDay7", 7, 7}}) {
        ASSERT_TRUE(Press(c.tab)) << c.tab;
        EXPECT_EQ(view->windowTo().ToLocalMilliseconds() - view->windowFrom().ToLocalMilliseconds(),
                  c.days * 86400000ll)
            << c.tab;
        EXPECT_EQ(chart->feverChart()->horizontalAxis()->MainDivisions, c.divisions) << c.tab;
        EXPECT_EQ(Drawn(chart->feverChart()), Within(m_readings, *view)) << c.tab;
        EXPECT_EQ(Drawn(chart->reducerChart()), Within(m_doses, *view)) << c.tab;
    }
    EXPECT_GT(Drawn(chart->feverChart()), 20u) << "the week's readings";

    ASSERT_TRUE(Press("Topbar/BtnTimeline"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewTimeline"; }));
    world.StepFrames(2);
    std::vector<std::string> expected = under;
    expected.push_back("ViewTimeline");
    EXPECT_EQ(world.Views(), expected) << "the chart screen is gone";
    EXPECT_EQ(ViewTimelineChart::current(), nullptr);
    ASSERT_NE(ViewTimeline::current(), nullptr);
    EXPECT_EQ(ViewTimeline::current()->ViewComponent->Params.Count(), 0) << "pushed without parameters";
}

}  // namespace
