// A parent in `vesko` makes a report from the main screen: the report button, "BtnAddReport", a title and a
// first day, "BtnMake"; the detail shows the child, the chart's picture and the period's entries of the
// diary; back on the list the report is there, and the next sync uploads it. With VESKO_ROAD_CAPTURE_DIR
// set, the list, the editor and the detail are written there as PNG files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
    // The records upload, started; the test waits for its end before it ends, so that no step of it is
    // left holding the process's data sync for the next test.
    void StartSync() {
        m_syncDone = std::make_shared<bool>(false);
        engine::Spawn(Sync(m_syncDone));
    }
    static engine::Task<void> Sync(std::shared_ptr<bool> a_done) {
        co_await DataSyncManager::current().TrySyncFeverDataAsync({});
        *a_done = true;
    }
    void TearDown() override {
        if (m_syncDone) {
            EXPECT_TRUE(world.StepUntil([&] { return *m_syncDone; }));
        }
        test::ReportWorld::TearDown();
    }
    std::shared_ptr<bool> m_syncDone;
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

    StartSync();
    ASSERT_TRUE(world.StepUntil([&] {
        for (const auto& row : world.server.DiaryRecords(12))
            if (row.count("type") && row.at("type") == "5" && row.count("data_3") &&
                row.at("data_3") == "Cough and fever")
                return true;
        return false;
    }));
    EXPECT_FALSE(world.server.Calls("InsertDataList_V2").empty());
}

TEST_F(ReportRoadTest, AReportSavedAgainFromTheListAfterTheSyncNumberedItIsNotCopied) {
    SeedDiary();
    ViewReport* list = OpenList();
    ASSERT_NE(list, nullptr);
    PopupReport* popup = OpenEditor();
    ASSERT_NE(popup, nullptr);
    TypeTitle(*popup, "Cough and fever");
    ASSERT_TRUE(Press(*popup, "BtnMake"));
    ASSERT_NE(AwaitDetail(), nullptr);
    ViewReportDetail* detail = ViewReportDetail::current();
    ASSERT_TRUE(Press(*detail, "BtnBack"));
    ASSERT_TRUE(world.StepUntil(
        [&] { return world.TopView() == "ViewReport" && RowIds().size() == 1 && ListBuilt(); }));
    const std::string localKey = RowIds()[0];
    ASSERT_EQ(localKey.rfind('-', 0), 0u) << "a local id until the sync";

    // The sync numbers it while the list still shows the row it read.
    // Every report row of the child, deleted ones too, as "_id title".
    const auto reports = [] {
        std::vector<std::string> out;
        HKeyValueData rows = AppData::current().dbFever->GetMDDataItems(5, 7, {}, "order by _id", true);
        for (int i = 0; i < rows.Count(); ++i)
            out.push_back((*rows[i])["_id"].Value() + " " + (*rows[i])["data_3"].Value());
        return out;
    };
    StartSync();
    ASSERT_TRUE(world.StepUntil([&] {
        const auto rows = reports();
        return rows.size() == 1 && rows[0].rfind('-', 0) != 0;
    })) << "numbered by the server";
    ASSERT_EQ(RowIds(), std::vector<std::string>{localKey}) << "the list has not reloaded";

    HScrollItem* row = Rows()[0];
    ASSERT_TRUE(TapRow(*row, "BtnModify"));
    ASSERT_TRUE(world.StepUntil([&] { return PopupReport::current() && world.TopPopup() == "PopupReport"; }));
    world.StepFrames(2);
    TypeTitle(*PopupReport::current(), "Cough, fever and a rash");
    ASSERT_TRUE(Press(*PopupReport::current(), "BtnMake"));
    ASSERT_NE(AwaitDetail(), nullptr);
    const auto ids = reports();
    ASSERT_EQ(ids.size(), 1u) << "one report, no second copy under its local id";
    EXPECT_EQ(ids[0].find('-'), std::string::npos) << ids[0];
    EXPECT_NE(ids[0].find("rash"), std::string::npos) << ids[0];
}

}  // namespace
