// A parent in `vesko` makes a report from the main screen: the report button, "BtnAddReport", a title and a
// first day, "BtnMake"; the detail shows the child, the chart's picture and the period's entries of the
// diary; back on the list the report is there, and the next sync uploads it. With VESKO_ROAD_CAPTURE_DIR
// set, the list, the editor and the detail are written there as PNG files.
#include <gtest/gtest.h>

#include <string>

#include "app/core/sync/DataSyncManager.h"
#include "features/home/chart/ChartFever.h"
#include "tests/features/report/ReportWorld.h"

using namespace vesko;

namespace {

class ReportRoadTest : public test::ReportWorld {
protected:
    // Three days of readings and doses, one of each every 6 hours, and an older reading before them.
    void SeedDiary() {
        int id = 6000;
        for (int h = 1; h < 72; h += 6) {
            const DateTime at = HTime::Now().AddHours(-h);
            SeedEntry(
                std::to_string(++id), at,
                {{"type", "1"}, {"data_1", h % 12 == 1 ? "38.6" : "37.4"}, {"data_2", "C"}, {"data_4", "0"}});
            SeedEntry(std::to_string(++id), at.AddMinutes(-30),
                      {{"type", "2"}, {"data_1", "0"}, {"data_2", "5"}, {"data_3", "1"}, {"data_4", "1"}});
        }
        SeedEntry("6999", Midnight(6), {{"type", "1"}, {"data_1", "37.0"}, {"data_2", "C"}});
    }
    static engine::Task<void> Sync() { co_await DataSyncManager::current().TrySyncFeverDataAsync({}); }
};

TEST_F(ReportRoadTest, AReportMadeFromTheMainScreenShowsItsPeriodAndIsUploaded) {
    SeedDiary();
    SeedReport("5001", "Last month", Day(40), Day(30), "H1,H2,H3", "Sunny Clinic,Harbour Kids,Elm Street",
               600);
    ViewReport* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(RowIds().size(), 1u);

    PopupReport* popup = OpenEditor();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(world.ui().Tap(popup->InputFields["InputFieldTitle"]->object()));
    world.ui().Type("Cough and fever");
    world.StepFrames(2);
    PickDay(*popup, "BtnStartDate", Midnight(2));
    Capture("PopupReport");
    ASSERT_TRUE(Press(*popup, "BtnMake"));

    ViewReportDetail* detail = AwaitDetail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(DetailTextOf(*detail, "TextReportTitle"), "Cough and fever");
    EXPECT_EQ(DetailTextOf(*detail, "TextReportPeriod"), Day(2) + " ~ " + Day(0));
    EXPECT_EQ(DetailTextOf(*detail, "TextName"), "Ari");
    ChartFever* chart = detail->m_objChart.Get();
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(world.StepUntil([&] { return chart->HasCapture(1) && !chart->IsCapturing(); }));
    // The entries since 00:00 two days ago, none older.
    int inPeriod = 0;
    for (int h = 1; h < 72; h += 6)
        inPeriod += 2 * (HTime::Now().AddHours(-h).AddMinutes(-30) >= Midnight(2));
    EXPECT_GT(inPeriod, 0);
    EXPECT_GE(detail->m_dataList.Count(), inPeriod - 1);
    EXPECT_LE(detail->m_dataList.Count(), inPeriod + 1);
    EXPECT_EQ(detail->m_dataList.FindChild("6999"), nullptr);
    Capture("ViewReportDetail");

    ASSERT_TRUE(Press(*detail, "BtnBack"));
    ASSERT_TRUE(world.StepUntil(
        [&] { return world.TopView() == "ViewReport" && RowIds().size() == 2 && ListBuilt(); }));
    EXPECT_EQ(RowText(*Rows()[0]), "Cough and fever\n" + Day(2) + " ~ " + Day(0));
    Capture("ViewReport");

    engine::Spawn(Sync());
    ASSERT_TRUE(world.StepUntil([&] {
        for (const auto& row : world.server.DiaryRecords(12))
            if (row.count("type") && row.at("type") == "5" && row.count("data_3") &&
                row.at("data_3") == "Cough and fever")
                return true;
        return false;
    }));
    EXPECT_FALSE(world.server.Calls("InsertDataList_V2").empty());
}

}  // namespace
