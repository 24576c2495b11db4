// A shared report from one edition to the other, on one stateful loopback server: the parent in `vesko`
// shares two reports with clinic "H0001" from the report list; the clinic edition, started afterwards, signs
// in as "H0001", lists the child, opens a report with its chart and rows and saves the pane with F2; the
// `vesko-clinic` program captures the viewer of that signed-in folder; the parent withdraws one report on the
// phone, and the clinic's next run no longer lists it, nor after F5. The two editions share process-wide
// state, so their runs follow one another over the same server. With VESKO_ROAD_CAPTURE_DIR set, the
// viewer and the saved pane are also written there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "features/home/chart/ChartFeverH.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/render/ReadPixels.h"
#include "tests/features/clinic/ClinicViewerWorld.h"
#include "tests/features/report/ReportShareWorld.h"
#include "tests/support/TempDir.h"

extern char** environ;

using namespace vesko;
namespace fs = std::filesystem;

namespace {

constexpr const char* kClinic = "H0001";
constexpr const char* kClinicName = "Harbour Kids Clinic";
const test::AppServer::Clinic kClinicLogin{kClinic, "harbour", "harbour-pw", "cred-harbour"};

// Runs the clinic program with the arguments, stdout and stderr into a_log; its exit code, or -1.
int RunClinicProgram(const std::vector<std::string>& a_args, const fs::path& a_log) {
    std::vector<std::string> args{VESKO_CLINIC_PROGRAM};
    args.insert(args.end(), a_args.begin(), a_args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, a_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const fs::path& a_path) {
    std::ifstream in(a_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CrossEditionRoadTest : public test::ReportShareWorld {
protected:
    static std::optional<fs::path> CaptureFolder() {
        const char* dir = std::getenv("VESKO_ROAD_CAPTURE_DIR");
        if (!dir || !*dir) return std::nullopt;
        return fs::path(dir);
    }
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
    // The report list's share button, then the clinic's row on the clinic choice.
    ViewReportShare* OpenShareForClinic() {
        ViewReport* list = ViewReport::current() ? ViewReport::current() : OpenList();
        if (!list || !TapIn(list->object(), "BtnShareReport")) return nullptr;
        if (!world.StepUntil([&] { return world.TopView() == "ViewReportSelectHospital"; })) return nullptr;
        ViewReportSelectHospital* choice = ViewReportSelectHospital::current();
        if (!choice) return nullptr;
        Settle(choice);
        const std::vector<HScrollItem*> rows = ListRows(choice);
        if (rows.size() < 2 || TextIn(rows[1], "TextInfoName") != kClinicName) return nullptr;
        if (!world.ui().Tap(rows[1]->object())) return nullptr;
        return AwaitShare();
    }
    // Closes the confirmation's last alert, which closes the share screen and the clinic choice.
    void CloseFinalAlert() {
        ASSERT_NE(TopPopup(), nullptr);
        ASSERT_TRUE(TapIn(TopPopup()->object(), "BtnOK"));
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReport" && ListBuilt(); }));
    }
    // Ends the phone run, noting its virtual wall time.
    void StopPhone() {
        phoneWallEnd = world.engine().clock().WallNow();
        world.Stop();
    }
    // A phone run again over the same folder and server, up to the report list of child 7. The virtual clock
    // can run ahead of the real one while frames are idle, so the new run starts after the last one's time:
    // its saves must not look older than the rows the last run stored.
    void RestartPhone() {
        phoneConfig.emplace(world.server);
        ASSERT_TRUE(world.RestartAt(std::max(std::chrono::system_clock::now(), phoneWallEnd) +
                                    std::chrono::seconds(1)));
        ASSERT_TRUE(world.StepUntil([&] {
            const AppData& model = AppData::current();
            return model.user.UserNo == 12 && model.dbFever && model.dbFever->IsInit() &&
                   world.TopView() == "ViewMain" && world.TopPopup().empty() &&
                   test::AppWorld::MainScreenSettled();
        }));
        AppData::current().DataCache.UpdateBabyListCache();
        AppData::current().DataCache.SetSelBabyID(7);
    }
    // The report rows of the clinic's selected child by their first line (the title).
    static std::vector<std::string> ClinicReportTitles() {
        std::vector<std::string> titles;
        for (HScrollItem* row : test::ClinicViewerWorld::Rows(1)) {
            const std::string text = test::ClinicViewerWorld::RowText(*row, "TextData");
            titles.push_back(text.substr(0, text.find('\n')));
        }
        return titles;
    }
    // Selects the clinic's first patient and waits for its reports.
    static bool ShowFirstPatientsReports(test::ClinicViewerWorld& a_clinic) {
        return !test::ClinicViewerWorld::Rows(0).empty() && a_clinic.TapRow(0, 0) && a_clinic.Idle();
    }

    std::optional<test::ScopedAppServerConfig> phoneConfig;
    std::chrono::system_clock::time_point phoneWallEnd;
};

TEST_F(CrossEditionRoadTest, ReportsSharedOnThePhoneAreReadByTheClinicUntilWithdrawn) {
    std::vector<Row> clinics = ReportClinics(4);
    clinics[1]["dutyName"] = kClinicName;
    fake.SetRows(clinics);
    SeedReport("5001", "Cough and fever", Day(3), Day(1), "", "", 30);
    SeedReport("5002", "Last week", Day(9), Day(7), "", "", 60);
    SeedEntry("7001", Midnight(2).AddHours(9), {{"type", "1"}, {"data_1", "38.4"}, {"data_2", "C"}});
    SeedEntry("7002", Midnight(2).AddHours(15), {{"type", "1"}, {"data_1", "101.3"}, {"data_2", "F"}});
    SeedEntry("7003", Midnight(8).AddHours(10), {{"type", "1"}, {"data_1", "37.9"}, {"data_2", "C"}});

    // The parent shares both reports with the clinic.
    ViewReportShare* share = OpenShareForClinic();
    ASSERT_NE(share, nullptr);
    for (const char* id : {"5001", "5002"}) SetTick(id, true);
    ASSERT_EQ(Confirm(), L("text_select_hospital_09"));
    for (const char* title : {"Cough and fever", "Last week"})
        ASSERT_EQ(ServerRecord("data_3", title)["data_5"], kClinic) << title;
    CloseFinalAlert();
    ASSERT_EQ(world.server.HospitalShares().size(), 2u);
    StopPhone();

    // The clinic edition signs in by hand, finds the child and opens the report with the readings.
    world.server.AddClinic(kClinicLogin);
    world.server.ScriptClinicLaunch(true);
    world.server.ScriptClinicStatistics(true);
    test::TempDir clinicData, desktop;
    {
        test::ClinicViewerWorld clinic(clinicData.Path(), desktop.Path(), world.server);
        ASSERT_TRUE(clinic.Start());
        ASSERT_TRUE(clinic.process.StepUntil([] {
            ViewLoginH* login = ViewLoginH::current();
            return login && login->InputFields["InputFieldID"];
        }));
        clinic.process.StepFrames(3);
        {
            test::UiDriver ui = clinic.ui();
            engine::Object& login = ViewLoginH::current()->object();
            ASSERT_TRUE(ui.Tap(*login.Find("Canvas/Body/InputFieldID")));
            ui.Type(kClinicLogin.id);
            ASSERT_TRUE(ui.Tap(*login.Find("Canvas/Body/InputFieldPW")));
            ui.Type(kClinicLogin.password);
            ASSERT_TRUE(ui.Tap(*login.Find("Canvas/Body/BtnLogin")));
        }
        ASSERT_TRUE(clinic.process.StepUntil([] { return ViewReportH::current() != nullptr; }));
        ASSERT_TRUE(clinic.Idle());
        ViewReportH& viewer = test::ClinicViewerWorld::viewer();
        ASSERT_EQ(test::ClinicViewerWorld::Patients(), std::vector<std::string>{"7"});
        EXPECT_EQ(
            test::ClinicViewerWorld::RowText(*test::ClinicViewerWorld::Rows(0)[0], "InnerArea/TextUserInfo")
                .rfind("Ari", 0),
            0u);

        ASSERT_TRUE(ShowFirstPatientsReports(clinic));
        std::vector<std::string> titles = ClinicReportTitles();
        ASSERT_EQ(titles.size(), 2u);
        const auto fever = std::find(titles.begin(), titles.end(), "Cough and fever");
        ASSERT_NE(fever, titles.end());
        ASSERT_TRUE(clinic.TapRow(1, static_cast<int>(fever - titles.begin())));
        ASSERT_TRUE(clinic.Idle());
        ASSERT_TRUE(viewer.paneShown());
        EXPECT_EQ(test::ClinicViewerWorld::TextOf("TextName"), "Ari");
        const std::vector<HScrollItem*> rows = test::ClinicViewerWorld::Rows(2);
        ASSERT_EQ(rows.size(), 2u) << "the two readings of the report's period";
        std::string rowTexts;
        for (HScrollItem* row : rows)
            for (engine::Text* t : row->object().GetComponentsInChildren<engine::Text>(true))
                rowTexts += t->text() + "|";
        EXPECT_NE(rowTexts.find("38.4"), std::string::npos) << rowTexts;
        EXPECT_NE(rowTexts.find("38.5"), std::string::npos) << "101.3 F in Celsius: " << rowTexts;
        ChartFeverH* chart = viewer.DicMarks["ChartFever"]->object().GetComponent<ChartFeverH>();
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(chart->m_bGraphInit);

        clinic.ui().Key(engine::KeyCode::F2);
        ASSERT_TRUE(clinic.process.StepUntil(
            [&] { return !viewer.capturing() && !viewer.lastCapturePath().empty(); }));
        const fs::path jpeg = viewer.lastCapturePath();
        EXPECT_EQ(jpeg.parent_path(), desktop.Path() / "Norvelanth");
        EXPECT_NE(jpeg.filename().string().find("_7_Ari_"), std::string::npos) << jpeg;
        const std::string bytes = ReadFile(jpeg);
        ASSERT_GT(bytes.size(), 1000u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8") << "a JPEG stream";
        if (const auto folder = CaptureFolder()) {
            clinic.process.StepFrames(80);
            EXPECT_TRUE(engine::SaveScreenPng(*folder / "viewer_inprocess.png"));
            fs::copy_file(jpeg, *folder / "pane.jpg", fs::copy_options::overwrite_existing);
        }
    }

    // The program over the signed-in folder: it signs in with the stored login and downloads the shares in
    // its headless run, however slowly the machine lets the server answer.
    {
        test::TempDir resources, shots;
        fs::copy(fs::path(VESKO_SOURCE_DIR) / "resources", resources.Path(), fs::copy_options::recursive);
        world.server.WriteResources(resources.Path());
        const size_t logins = world.server.Calls("Login_Hospital_V2").size();
        const size_t downloads = world.server.Calls("GetHospitalShare_V2").size();
        const fs::path png = CaptureFolder().value_or(shots.Path()) / "viewer.png";
        std::error_code ec;
        fs::remove(png, ec);
        const fs::path log = shots.Path() / "clinic.log";
        ASSERT_EQ(RunClinicProgram({"--headless", "--data-dir", clinicData.Path().string(), "--resources",
                                    resources.Path().string(), "--frames", "600", "--capture", png.string()},
                                   log),
                  0)
            << ReadFile(log);
        EXPECT_TRUE(fs::is_regular_file(png)) << ReadFile(log);
        EXPECT_GT(world.server.Calls("Login_Hospital_V2").size(), logins) << ReadFile(log);
        EXPECT_GT(world.server.Calls("GetHospitalShare_V2").size(), downloads)
            << "the viewer opens only after the sign-in's reply came: " << ReadFile(log);
    }

    // The parent withdraws the earlier report from the clinic on the phone.
    RestartPhone();
    ASSERT_NE(OpenShareForClinic(), nullptr);
    ASSERT_TRUE(Tick("5001") && Tick("5001")->On());
    ASSERT_TRUE(Tick("5002") && Tick("5002")->On());
    SetTick("5002", false);
    ASSERT_FALSE(Confirm().empty());
    EXPECT_EQ(ServerRecord("data_3", "Last week")["data_5"], "");
    EXPECT_EQ(ServerRecord("data_3", "Cough and fever")["data_5"], kClinic);
    StopPhone();
    phoneConfig.reset();

    // The clinic's next run signs in by itself; neither its refresh nor F5 lists the withdrawn report.
    {
        test::ClinicViewerWorld clinic(clinicData.Path(), desktop.Path(), world.server);
        ASSERT_TRUE(clinic.Start());
        ASSERT_TRUE(clinic.process.StepUntil([] { return ViewReportH::current() != nullptr; }));
        ASSERT_TRUE(clinic.Idle());
        const size_t downloads = world.server.Calls("GetHospitalShare_V2").size();
        clinic.ui().Key(engine::KeyCode::F5);
        ASSERT_TRUE(clinic.process.StepUntil(
            [&] { return world.server.Calls("GetHospitalShare_V2").size() > downloads; }));
        ASSERT_TRUE(clinic.Idle());
        ASSERT_EQ(test::ClinicViewerWorld::Patients(), std::vector<std::string>{"7"});
        ASSERT_TRUE(ShowFirstPatientsReports(clinic));
        EXPECT_EQ(ClinicReportTitles(), std::vector<std::string>{"Cough and fever"});
    }
}

}  // namespace
