// The road of a shared report into the clinic edition: the parents' upload of their changed diary rows holds
// two reports shared with clinic "H0001" and their exported files on the file server; the clinic signs in by
// hand, lists the child, opens a report with its chart and rows, saves the pane with F2, and after the
// parents withdraw the shares one by one, F5 takes them out of the lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "features/home/chart/ChartFeverH.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "tests/features/clinic/ClinicViewerWorld.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::AppServer;
using vesko::test::ClinicViewerWorld;
using vesko::test::LoopbackServer;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

// The same number goes with each upload below, so the rows that withdraw a share come from the
// parent who uploaded it.
constexpr int kParentNo = 77;
constexpr const char* kBaby = "3001";

// The export as the parents' application writes it: the child and the period's records, newest first.
std::string ExportFile(int a_nReadings) {
    // ordered_json keeps the order of insertion, where plain json would sort the keys as text.
    // With twelve readings the file runs "112" down to "101" and then "900".
    nlohmann::ordered_json list = nlohmann::ordered_json::object();
    for (int i = a_nReadings; i > 0; --i) {
        const std::string id = std::to_string(100 + i);
        char date[32];
        // The literal 0 before %d needs a one-digit day, and i % 3 keeps it at 1 to 3, inside the
        // report's period; the hour runs from 8 to 17. Reading 12 gives "2026-12-01 10:15:00" and
        // reading 4 gives "2026-12-02 12:15:00".
        std::snprintf(date, sizeof date, "2026-12-0%d %02d:15:00", 1 + i % 3, 8 + i % 10);
        list[id] = {{"_id", id},     {"baby_id", kBaby}, {"type", "1"}, {"date", date},  {"data_1", "38.4"},
                    {"data_2", "C"}, {"data_3", "1"},    {"memo", ""},  {"group_id", ""}};
    }
    // The dose's id must stay clear of the reading ids, which start at 101, because assigning to a
    // key already in the list would replace that reading.
    list["900"] = {{"_id", "900"},  {"baby_id", kBaby}, {"type", "2"},   {"date", "2026-12-02 09:00:00"},
                   {"data_1", "1"}, {"data_2", "5"},    {"data_3", "1"}, {"memo", ""},
                   {"group_id", ""}};
    return nlohmann::ordered_json{{"BabyInfo",
                                   {{"name", "Seo-yun"},
                                    {"birthday", "2024-06-10"},
                                    {"gender", "1"},
                                    {"weight", "11.2"},
                                    {"convulsion", "0"},
                                    {"sharedate", "2026-12-04 10:00:00"}}},
                                  {"DataList", list}}
        .dump();
}

// Builds the whole diary row of a shared report. a_strClinics is a comma-separated list of clinic
// ids, and a share is withdrawn by uploading the same row again with the clinic's id left out. An
// empty list also empties the clinic name in data_6. The child goes into data_7 as JSON text, not
// as a nested object.
AppServer::Row Report(const std::string& a_strId, const std::string& a_strTitle,
                      const std::string& a_strClinics, const std::string& a_strFileUrl) {
    const nlohmann::json child{{"name", "Seo-yun"}, {"birthday", "2024-06-10"}, {"baby_photo_url", ""}};
    return {{"_id", a_strId},
            {"baby_id", kBaby},
            {"type", "5"},
            {"date", "2026-12-04 10:00:00"},
            {"data_1", "2026-12-01"},
            {"data_2", "2026-12-03"},
            {"data_3", a_strTitle},
            {"data_4", a_strFileUrl},
            {"data_5", a_strClinics},
            {"data_6", a_strClinics.empty() ? "" : "Sunny Clinic"},
            {"data_7", child.dump()},
            {"last_update_de", "2026-12-04 10:00:00"}};
}

}  // namespace

TEST(ClinicViewerRoadTest, ASharedReportReachesTheClinicAndAWithdrawalLeavesIt) {
    // Locals are destroyed in reverse order, so the world declared further down ends before the
    // server it talks to, and the two folders go last.
    TempDir data, desktop;
    LoopbackServer loopback;
    AppServer server(loopback);
    server.UseDiaryState();
    // The id has to match the one in the reports' clinic lists, and the name and password are the
    // ones typed on the login screen below.
    server.AddClinic({"H0001", "sunny", "sunny-pw", "cred-sunny"});
    server.ScriptClinicLaunch(true);
    server.ScriptClinicStatistics(true);
    for (const char* name : {"export_1.dat", "export_2.dat"}) {
        fs::create_directories(server.FileRoot() / "Files/Exported");
        // name[7] is the digit in "export_1.dat", so the first file gets twelve readings and the
        // second four. The different sizes let the row count in the pane tell which file was
        // opened. The folder is made first because ofstream does not create one, and the temporary
        // stream closes the file at the end of the statement.
        std::ofstream(server.FileRoot() / "Files/Exported" / name) << ExportFile(name[7] == '1' ? 12 : 4);
    }
    const std::string file1 = server.FileUrl("Exported/export_1.dat");
    const std::string file2 = server.FileUrl("Exported/export_2.dat");
    // The upload comes before the clinic starts, so the first refresh after sign-in already has
    // both shares to fetch. In the second report H0001 stands after another clinic, so the id must
    // be found inside a list as well as alone.
    server.UploadDiaryRecords(kParentNo, {Report("2001", "Fever week", "H0001", file1),
                                          Report("2002", "Follow-up", "B0002,H0001", file2)});
    // A share counts once per report, not once per clinic: 2002 names two clinics and the total is
    // still two.
    ASSERT_EQ(server.HospitalShares().size(), 2u);

    ClinicViewerWorld world(data.Path(), desktop.Path(), server);
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.process.StepUntil([] {
        ViewLoginH* login = ViewLoginH::current();
        return login && login->InputFields["InputFieldID"];
    }));
    world.process.StepFrames(3);
    {
        vesko::test::UiDriver ui = world.ui();
        engine::Object& login = ViewLoginH::current()->object();
        // Type() names no field, so the tap before it picks the one that takes the text. Unlike
        // ClinicViewerWorld::SignIn, which fills the fields and calls the handler itself, this
        // goes through the screen's own input.
        ASSERT_TRUE(ui.Tap(*login.Find("Canvas/Body/InputFieldID")));
        ui.Type("sunny");
        ASSERT_TRUE(ui.Tap(*login.Find("Canvas/Body/InputFieldPW")));
        ui.Type("sunny-pw");
        ASSERT_TRUE(ui.Tap(*login.Find("Canvas/Body/BtnLogin")));
    }
    ASSERT_TRUE(world.process.StepUntil([] { return ViewReportH::current() != nullptr; }));
    ASSERT_TRUE(world.Idle());
    // viewer() dereferences the current screen, so it is taken after the wait above has seen one.
    ViewReportH& viewer = ClinicViewerWorld::viewer();
    EXPECT_EQ(ClinicViewerWorld::Patients(), std::vector<std::string>{kBaby});

    // The child, then its newest report, as the user taps them.
    ASSERT_TRUE(world.TapRow(0, 0));
    ASSERT_TRUE(world.Idle());
    ASSERT_EQ(ClinicViewerWorld::Rows(1).size(), 2u);
    EXPECT_EQ(ClinicViewerWorld::RowText(*ClinicViewerWorld::Rows(1)[0], "TextData"),
              "Follow-up\n2026-12-01 ~ 2026-12-03");
    // Row 0 was just seen to be "Follow-up", so row 1 is "Fever week", report 2001 with the larger
    // file. Its pane must then hold 12 + 1 = 13 rows; the other file would give 5.
    ASSERT_TRUE(world.TapRow(1, 1));
    ASSERT_TRUE(world.Idle());
    ASSERT_TRUE(viewer.paneShown());
    EXPECT_EQ(ClinicViewerWorld::TextOf("TextName"), "Seo-yun");
    EXPECT_EQ(ClinicViewerWorld::Rows(2).size(), 13u) << "twelve readings and a dose";
    ChartFeverH* chart = viewer.DicMarks["ChartFever"]->object().GetComponent<ChartFeverH>();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->m_bGraphInit);

    world.ui().Key(engine::KeyCode::F2);
    // capturing() is also false before a capture has begun, so the wait needs a path as well to
    // know that one was made.
    ASSERT_TRUE(
        world.process.StepUntil([&] { return !viewer.capturing() && !viewer.lastCapturePath().empty(); }));
    EXPECT_TRUE(fs::is_regular_file(viewer.lastCapturePath()));
    EXPECT_EQ(fs::path(viewer.lastCapturePath()).parent_path(), desktop.Path() / "Norvelanth");
    // Runs when the variable names a folder, to keep the pictures for a look by hand. Overwriting
    // is asked for because copy_file would otherwise fail on the second run into the same folder.
    if (const char* folder = std::getenv("VESKO_CLINIC_CAPTURE_DIR")) {
        world.process.StepFrames(80);
        EXPECT_TRUE(engine::SaveScreenPng(fs::path(folder) / "viewer.png"));
        fs::copy_file(viewer.lastCapturePath(), fs::path(folder) / "pane.jpg",
                      fs::copy_options::overwrite_existing);
    }

    // The parents withdraw the first report from the clinic: the clinic still gets its row, without its id.
    server.UploadDiaryRecords(kParentNo, {Report("2001", "Fever week", "", file1)});
    // The count is taken before F5 and the wait is for it to grow. Idle() alone could return at
    // once, in the moment before the refresh starts, and the checks would then read the old lists.
    size_t downloads = server.Calls("GetHospitalShare_V2").size();
    world.ui().Key(engine::KeyCode::F5);
    ASSERT_TRUE(
        world.process.StepUntil([&] { return server.Calls("GetHospitalShare_V2").size() > downloads; }));
    ASSERT_TRUE(world.Idle());
    EXPECT_EQ(ClinicViewerWorld::Patients(), std::vector<std::string>{kBaby}) << "one report is still shared";
    // The selection moves to 0, which is not a listed child, and back to 3001, so the reports
    // checked below belong to a selection made after the refresh.
    viewer.SelectPatient(0);
    viewer.SelectPatient(std::stoi(kBaby));
    ASSERT_TRUE(world.Idle());
    ASSERT_EQ(viewer.reports().Count(), 1);
    EXPECT_EQ(viewer.reports()[0]->Key(), "2002");

    // The report stays shared with B0002, so it must leave this clinic's list although its clinic
    // list is not empty.
    server.UploadDiaryRecords(kParentNo, {Report("2002", "Follow-up", "B0002", file2)});
    // Counted anew, since the first refresh has already passed the earlier number and the wait
    // would end at once.
    downloads = server.Calls("GetHospitalShare_V2").size();
    world.ui().Key(engine::KeyCode::F5);
    ASSERT_TRUE(
        world.process.StepUntil([&] { return server.Calls("GetHospitalShare_V2").size() > downloads; }));
    ASSERT_TRUE(world.Idle());
    // With the last shared report gone, the child itself must leave the patients list.
    EXPECT_TRUE(ClinicViewerWorld::Patients().empty());
}
