// A parent in `vesko` shares two reports with a clinic: the report list's "BtnShareReport", the clinics from
// the loopback server, a clinic, two ticks and "BtnOK"; both files land in the file server's "Exported"
// folder, the diary rows with the file address and the clinic reach the server, the final alert closes both
// screens and the list names the clinic. With VESKO_ROAD_CAPTURE_DIR set, the clinic list and the share
// screen are written there as PNG files.
#include <gtest/gtest.h>

#include <string>

#include "tests/features/report/ReportShareWorld.h"

using namespace vesko;

namespace {

class ReportShareRoadTest : public test::ReportShareWorld {
protected:
    // Taps the active button of that name in the object, as a finger does.
    bool TapIn(engine::Object& a_root, const char* a_szName) {
        for (engine::Button* b : a_root.GetComponentsInChildren<engine::Button>(false))
            if (b->object().name() == a_szName && b->object().activeInHierarchy()) {
                const bool hit = world.ui().Tap(b->object());
                world.StepFrames(2);
                return hit;
            }
        return false;
    }
};

TEST_F(ReportShareRoadTest, TwoReportsSharedWithAClinicFromTheReportList) {
    std::vector<Row> clinics = ReportClinics(12);
    clinics[1]["dutyName"] = "Harbour Kids Clinic";
    clinics[1]["dutyAddr"] = "12 Harbour Road";
    fake.SetRows(clinics);
    SeedReport("5001", "Cough and fever", Day(3), Day(1), "", "", 30);
    SeedReport("5002", "Last week", Day(9), Day(7), "", "", 60);
    SeedEntry("7001", Midnight(2).AddHours(9), {{"type", "1"}, {"data_1", "38.4"}, {"data_2", "C"}});
    ViewReport* list = OpenList();
    ASSERT_NE(list, nullptr);

    ASSERT_TRUE(TapIn(list->object(), "BtnShareReport"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReportSelectHospital"; }));
    ViewReportSelectHospital* choice = ViewReportSelectHospital::current();
    ASSERT_NE(choice, nullptr);
    Settle(choice);
    ASSERT_EQ(ListRows(choice).size(), 12u);
    EXPECT_EQ(TextIn(ListRows(choice)[1], "TextInfoName"), "Harbour Kids Clinic");
    Capture("ViewReportSelectHospital");

    ASSERT_TRUE(world.ui().Tap(ListRows(choice)[1]->object()));
    ViewReportShare* share = AwaitShare();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->ClinicName(), "Harbour Kids Clinic");
    for (const char* id : {"5001", "5002"}) {
        HScrollItem* row = ShareReport(id)->Params().Get<engine::Ref<HScrollItem>>("ScrollItem").Get();
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(TapIn(row->object(), "Off")) << id;
        EXPECT_TRUE(Tick(id)->On()) << id;
    }
    Capture("ViewReportShare");

    ASSERT_TRUE(TapIn(share->object(), "BtnOK"));
    ASSERT_TRUE(world.StepUntil([&] { return TopAlert() == L("text_select_hospital_09"); }));
    EXPECT_EQ(ExportedFiles().size(), 2u);
    for (const char* title : {"Cough and fever", "Last week"}) {
        const Row up = ServerRecord("data_3", title);
        ASSERT_FALSE(up.empty()) << title;
        EXPECT_EQ(up.at("data_5"), "H0001") << title;
        EXPECT_EQ(up.at("data_6"), "Harbour Kids Clinic") << title;
        EXPECT_EQ(up.at("data_4").rfind(world.server.FileUrl("Exported/"), 0), 0u) << title;
    }
    ASSERT_TRUE(TapIn(TopPopup()->object(), "BtnOK"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReport" && ListBuilt(); }));
    EXPECT_EQ(world.Views().back(), "ViewReport");
    ASSERT_EQ(Rows().size(), 2u);
    for (HScrollItem* row : Rows()) EXPECT_NE(RowText(*row).find("Harbour Kids Clinic"), std::string::npos);
}

}  // namespace
