// The clinic edition's start road through the same start function as its program, against the loopback
// server's clinic handlers, on a virtual clock: the start screen, the automatic sign-in, the login screen and
// the viewer's placeholder, across starts in one data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/AppManagerH.h"
#include "app/clinic/DataSyncManagerH.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "apps/clinic/ClinicStart.h"
#include "features/clinic/ViewLoginH.h"
#include "features/clinic/ViewStartH.h"
#include "framework/core/AppHooks.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/InputField.h"
#include "tests/support/AppServer.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/StartTask.h"
#include "tests/support/TempDir.h"
#include "tests/support/UiDriver.h"

using namespace vesko;
using vesko::test::AppServer;
using vesko::test::LoopbackServer;
using vesko::test::PhoneProcess;
using vesko::test::ScriptedReply;
using vesko::test::TempDir;

namespace {

constexpr const char* kHpid = "H1100001";
constexpr const char* kClinicID = "clinic1";
// The blanks at both ends are part of the password. If the login screen or the request trimmed it,
// the comparison with the "pass" field would fail.
constexpr const char* kClinicPW = " pw typed ";
constexpr const char* kCredential = "cred-h";

// Cuts the name at "(Clone)", so "ViewLoginH(Clone)" compares equal to "ViewLoginH". No view gives
// the empty name, which matches no screen.
std::string NameOf(const HView* a_view) {
    std::string name = a_view ? a_view->object().name() : "";
    if (const auto clone = name.find("(Clone)"); clone != std::string::npos) name.erase(clone);
    return name;
}

// Takes the network away for as long as the object lives. The end of its scope sets a reachable
// local network again, also when a failed ASSERT leaves the test early.
struct NoNetwork {
    NoNetwork() {
        engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::NotReachable);
    }
    ~NoNetwork() {
        engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::ViaLocalAreaNetwork);
    }
};

// One start of the clinic edition on the folder, with the loopback server's configuration.
class ClinicRun {
public:
    // The process is built on the folder first. Then the clinic's singletons are emptied, so that
    // this run starts from what the folder holds and not from the memory of an earlier run, and
    // only then is the server's configuration put in place.
    ClinicRun(const std::filesystem::path& a_folder, AppServer& a_server) : process(a_folder) {
        ForgetClinic();
        config.emplace(a_server);
    }
    ~ClinicRun() {
        // The body runs before the members are destroyed, so the singletons are emptied while the
        // engine is still there. The configuration is dropped by hand to go before them.
        config.reset();
        // The statistics queue stays until the next run: reports still waiting for a clinic database are
        // tasks of this run's engine, which outlives this body.
        ForgetClinic(false);
        engine::Platform::SetOperatingSystemOverride(std::nullopt);
    }
    // With false the ApiManagerH keeps its state. The constructor uses the default and clears that
    // too, so nothing is carried into the next run.
    static void ForgetClinic(bool a_bStatistics = true) {
        AppManagerH::ResetForTests();
        DataSyncManagerH::ResetForTests();
        if (a_bStatistics) ApiManagerH::current().ResetForTests();
        AppDataH::ResetForTests();
    }
    bool Start() { return StartClinicEdition(process.engine()); }
    bool StepUntilView(const char* a_szName) {
        return process.StepUntil([&] {
            Navigation* nav = Navigation::current();
            // The navigation is fetched anew on each check, because it may not exist yet in the
            // first frames after the start.
            return nav && NameOf(nav->GetCurView()) == a_szName;
        });
    }
    std::string CurrentView() {
        Navigation* nav = Navigation::current();
        return nav ? NameOf(nav->GetCurView()) : "";
    }
    // Virtual time moves on in 20 ms frames while nothing real is awaited (a held reply). The rate is set
    // each frame: the navigation's frame-rate governor may lower it on its own.
    void StepVirtual(double a_seconds) {
        engine::Engine& e = process.engine();
        const double until = e.time() + a_seconds;
        // The small tolerance absorbs rounding: fifty frames of 0.02 s may add up to a hair less
        // than 1 s and would otherwise cost a 51st frame.
        while (e.time() < until - 1e-9) {
            e.SetTargetFrameRate(50);
            process.StepFrame();
        }
        // Back to frames of 1 ms. Waits for real replies can take many frames, and short ones use
        // up little of the virtual time that the sign-in limits are measured in.
        e.SetTargetFrameRate(1000);
    }
    // A picture of the screen into VESKO_CLINIC_CAPTURE_DIR when it is set, to look at.
    void CaptureIfAsked(const char* a_szName) {
        const char* folder = std::getenv("VESKO_CLINIC_CAPTURE_DIR");
        // Without the variable nothing is rendered or stepped here, so an ordinary run keeps its
        // frames as they are.
        if (!folder) return;
        process.engine().Extension<engine::RenderSystem>();
        process.StepFrames(3);
        EXPECT_TRUE(engine::SaveScreenPng(std::filesystem::path(folder) / (std::string(a_szName) + ".png")));
    }
    // Closes the client's "not_match_id_pass" alert; false when none is open.
    bool CloseRefusal() {
        if (!process.StepUntil([] { return Navigation::current()->GetCurPopup() != nullptr; })) return false;
        HPopup* alert = Navigation::current()->GetCurPopup();
        // An alert with another message is left open and reported as false, so the caller does not
        // take it for the refusal.
        if (alert->Params.GetString("Message").value_or("") != Language::GetString("not_match_id_pass"))
            return false;
        Navigation::current()->PopPopup(alert);
        // Waits until the alert is really gone. Callers go on to wait for the next popup or to
        // check that none is open, and one still closing would mislead them.
        return process.StepUntil([] { return Navigation::current()->GetCurPopup() == nullptr; });
    }
    // The login screen has run its set-up.
    bool LoginReady() {
        // Both fields are awaited, not just the screen, because the sign-in helpers and the tests
        // use them right away without looking for null.
        return process.StepUntil([] {
            ViewLoginH* login = ViewLoginH::current();
            return login && login->InputFields["InputFieldID"] && login->InputFields["InputFieldPW"];
        });
    }
    // Taps each field, types into it and taps the button, as a user does.
    void SignInByHand(const std::string& a_strID, const std::string& a_strPW) {
        // A failed ASSERT leaves only this helper, not the test that called it. The caller's next
        // wait for a screen then fails as well.
        ASSERT_TRUE(LoginReady());
        process.StepFrames(3);
        // The driver steps frames through this run's own process, so taps and typing pass on the
        // same clock as the rest of the run.
        vesko::test::UiDriver ui(process.engine(), [this] { process.StepFrame(); });
        engine::Object& screen = ViewLoginH::current()->object();
        ASSERT_TRUE(ui.Tap(*screen.Find("Canvas/Body/InputFieldID")));
        ui.Type(a_strID);
        ASSERT_TRUE(ui.Tap(*screen.Find("Canvas/Body/InputFieldPW")));
        ui.Type(a_strPW);
        EXPECT_EQ(ui.TextOf(*screen.Find("Canvas/Body/InputFieldID")), a_strID);
        ASSERT_TRUE(ui.Tap(*screen.Find("Canvas/Body/BtnLogin")));
    }
    // Types into the login screen and taps its button.
    void SignIn(const std::string& a_strID, const std::optional<std::string>& a_strPW) {
        // Sets the texts and calls the button's handler directly, without taps. It returns before
        // any reply, so a test can look at the button's lock right after it.
        ASSERT_TRUE(LoginReady());
        ViewLoginH* login = ViewLoginH::current();
        login->InputFields["InputFieldID"]->SetText(a_strID);
        // Without a password the field keeps what the screen itself put there, which is not the
        // same as setting an empty text.
        if (a_strPW) login->InputFields["InputFieldPW"]->SetText(*a_strPW);
        login->OnBtnLogin();
    }

    PhoneProcess process;
    // Optional, so the constructor can empty the singletons before the configuration applies, and
    // the destructor can end it ahead of the process.
    std::optional<vesko::test::ScopedAppServerConfig> config;
};

// The fixture is built anew for each test, so the folder and the server's call counts start empty.
// Within a test they last across several ClinicRun objects, and the counts add up from run to run.
class ClinicStartTest : public ::testing::Test {
protected:
    ClinicStartTest() : server(loopback) {
        server.AddClinic({kHpid, kClinicID, kClinicPW, kCredential});
        server.AddClinic({"H2200002", "clinic2", "pw-two", "cred-2"});
        server.ScriptClinicLaunch(true);
        // One share, for the first clinic only, so a download for it must end with a count of 1.
        server.AddHospitalShare({{"_id", "1"},
                                 {"hpids", kHpid},
                                 {"baby_id", "501"},
                                 {"baby_name", "Mina"},
                                 {"baby_birthday", "2024-03-01"},
                                 {"data_id", "9001"},
                                 {"update_date", "2026-12-10 08:00:00"},
                                 {"share_data", "{}"}});
    }
    // Reads the open clinic database. A list that cannot be read gives no names, and entries
    // without data or without a "name" are passed over.
    static std::vector<std::string> QueuedStatistics() {
        std::vector<std::string> names;
        const auto rows = AppDataH::current().dbFever->GetListData("", false, "REPORT_STATISTICS");
        if (!rows) return names;
        for (const auto& row : *rows) {
            const HKeyValueDataNode* name = row.Data ? row.Data->FindChild("name") : nullptr;
            if (name) names.push_back(name->Value());
        }
        return names;
    }

    TempDir data;
    // Declared ahead of the server, which is built on it and so has to be destroyed first.
    LoopbackServer loopback;
    AppServer server;
};

TEST_F(ClinicStartTest, AFreshFolderSignsInByHandAndTheNextStartSignsInByItself) {
    {
        ClinicRun run(data.Path(), server);
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.StepUntilView("ViewLoginH"));
        EXPECT_EQ(DataManager::nSystemType(), 30) << "the desktop identity";
        // Gives a report sent too early the time to reach the server before its absence is
        // checked.
        run.process.StepFrames(50);
        EXPECT_TRUE(server.RequestsTo("/node/app/stats/multiple").empty())
            << "no statistics before a clinic database is open";
        EXPECT_TRUE(server.Calls("Login_Hospital_V2").empty()) << "nothing stored, nothing tried";
        run.SignInByHand(kClinicID, kClinicPW);
        ASSERT_TRUE(run.StepUntilView("ViewReportH"));
        const auto calls = server.Calls("Login_Hospital_V2");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Field("pass"), kClinicPW) << "sent exactly as typed";
        ASSERT_TRUE(AppDataH::current().dbFever->IsInit());
        // The file is named after the MD5 of the clinic's number "H1100001", not of the login
        // "clinic1", so the clinics have separate databases in one folder.
        EXPECT_EQ(AppDataH::current().dbFever->GetDBPath(),
                  (data.Path() / (HUtil::MD5(kHpid) + ".bytes")).string());
        auto queued = [](const char* a_szName) {
            const std::vector<std::string> names = QueuedStatistics();
            return std::find(names.begin(), names.end(), a_szName) != names.end();
        };
        const std::string version = "LAUNCH_V" + Config::GetString("APP_VER");
        EXPECT_TRUE(run.process.StepUntil([&] {
            return queued("ViewStart") && queued("ViewLoginH") && queued("FIRST_LAUNCH") &&
                   queued(version.c_str());
        })) << "the screens' statistics wait for the clinic database";
        EXPECT_EQ(DataManager::GetInt("LAUNCH_COUNT", 0), 1);
        // The download moves on only while frames are stepped, so the task is started first and
        // then awaited through its done flag.
        auto download = vesko::test::StartTask(DataSyncManagerH::current().GetHospitalShareAsync());
        ASSERT_TRUE(run.process.StepUntil([&] { return download->done; }));
        EXPECT_TRUE(download->value);
        EXPECT_EQ(AppDataH::current().dbFever->GetHospitalShareItems("", {}, "").Count(), 1);
        // The report screen's own loading popup may still be closing on a slow machine; an update alert
        // would stay until answered.
        EXPECT_TRUE(run.process.StepUntil([] { return Navigation::current()->GetCurPopup() == nullptr; }))
            << "no update alert, ever";
    }
    {
        // A second start in the same folder after the first run has been torn down. What it knows
        // of the clinic comes from the stored login and the database on disk.
        ClinicRun run(data.Path(), server);
        ASSERT_TRUE(run.Start());
        bool loginShown = false;
        ASSERT_TRUE(run.process.StepUntil([&] {
            // Remembered over all frames, because a login screen that came up briefly would be
            // gone again by the time the report screen shows.
            loginShown = loginShown || ViewLoginH::current() != nullptr;
            return run.CurrentView() == "ViewReportH";
        }));
        EXPECT_FALSE(loginShown) << "signed in without the login screen";
        // Goes one second past the start screen's limit. A wait left running would push the login
        // screen over the report screen here.
        run.StepVirtual(ViewStartH::kSignInWaitSeconds + 1);
        EXPECT_EQ(run.CurrentView(), "ViewReportH") << "the start screen's wait ended with it";
        EXPECT_EQ(DataManager::GetInt("LAUNCH_COUNT", 0), 2);
        const auto calls = server.Calls("Login_Hospital_V2");
        ASSERT_EQ(calls.size(), 2u);
        // The second call is the automatic one and carries the credential from the first sign-in's
        // reply, not the typed password.
        EXPECT_EQ(calls[1].Field("pass_encrypted"), kCredential);
        EXPECT_EQ(AppDataH::current().dbFever->GetHospitalShareItems("", {}, "").Count(), 1)
            << "the same clinic database";
    }
}

TEST_F(ClinicStartTest, AStoredLoginOpensTheLoginScreenWhenTheSignInIsRefusedOrNeverCallsBack) {
    struct Row {
        const char* what;
        ScriptedReply reply;
        bool silent;  // the client calls nobody back: the start screen's own wait decides
    };
    const Row rows[] = {
        {"refused", ScriptedReply{.body = R"(<response>{"rc":"-1"}</response>)"}, false},
        {"no network: the request returns nothing", ScriptedReply{}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir folder;
        ClinicRun run(folder.Path(), server);
        // Stored after the run has taken its folder and before Start(), which looks for a stored
        // login.
        DataManager::SetEncryptedString("LAST_LOGIN_ID", kClinicID);
        DataManager::SetEncryptedString("LAST_LOGIN_PW", kCredential);
        server.Override("Login_Hospital_V2", row.reply);
        // The server is shared by the rows and keeps its calls, so each row compares with the
        // count it began with instead of with zero.
        const size_t before = server.Calls("Login_Hospital_V2").size();
        // Filled for the silent row only. It lives inside the loop's body, so the network is back
        // before anything follows the row.
        std::optional<NoNetwork> offline;
        if (row.silent) offline.emplace();
        ASSERT_TRUE(run.Start());
        if (row.silent) {
            // Virtual time moves on only after the launch call was made. Skipping ahead earlier
            // would use up time before the start screen has come to its wait.
            ASSERT_TRUE(run.process.StepUntil([] { return AppManagerH::AppLaunchApiCalled; }));
            run.process.StepFrames(20);
            run.StepVirtual(ViewStartH::kSignInWaitSeconds - 1);
            EXPECT_EQ(run.CurrentView(), "ViewStartH") << "still waiting";
            EXPECT_EQ(server.Calls("Login_Hospital_V2").size(), before) << "never offline sign-in";
            // Together with the step before, this is the full wait plus half a second: one second
            // short of the limit the screen must still stand, now it must give way.
            run.StepVirtual(1.5);
        } else {
            ASSERT_TRUE(
                run.process.StepUntil([&] { return server.Calls("Login_Hospital_V2").size() > before; }));
        }
        ASSERT_TRUE(run.StepUntilView("ViewLoginH"));
        ASSERT_TRUE(run.LoginReady());
        if (row.silent) {
            // Nobody answered, so there is no refusal to show; the login screen comes up without
            // an alert.
            EXPECT_EQ(Navigation::current()->GetCurPopup(), nullptr);
        } else {
            run.CaptureIfAsked("clinic-login-refused");
            EXPECT_TRUE(run.CloseRefusal()) << "the client's refusal stays over the login screen";
            run.CaptureIfAsked("clinic-login-stored");
        }
        EXPECT_EQ(ViewLoginH::current()->InputFields["InputFieldID"]->text(), kClinicID);
        // The stored credential is not put into the field itself. The screen shows a fixed text in
        // its place, and the next test follows what is sent for it.
        EXPECT_EQ(ViewLoginH::current()->InputFields["InputFieldPW"]->text(), ViewLoginH::kPlaceholder);
        server.ClearOverride("Login_Hospital_V2");
    }
}

TEST_F(ClinicStartTest, TheUntouchedPlaceholderStandsForTheCredentialAndARefusalStays) {
    ClinicRun run(data.Path(), server);
    DataManager::SetEncryptedString("LAST_LOGIN_ID", kClinicID);
    DataManager::SetEncryptedString("LAST_LOGIN_PW", kCredential);
    server.Override("Login_Hospital_V2", ScriptedReply{.body = R"(<response>{"rc":"-1"}</response>)"});
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.StepUntilView("ViewLoginH"));
    ASSERT_TRUE(run.LoginReady());
    // The automatic sign-in's alert has to go first, or the first row below would take it for the
    // answer to its own sign-in.
    ASSERT_TRUE(run.CloseRefusal()) << "the automatic sign-in's refusal stays over the login screen";
    struct Row {
        const char* what;
        std::optional<std::string> typed;  // none: the field as the screen filled it
        const char* field;
        std::string sent;
    };
    // The untouched row must come first, because the others edit the same field of the same
    // screen. The second row has the identical text but must go out as "pass": what counts is that
    // the field was edited, not what it says.
    const Row rows[] = {
        {"the untouched placeholder", std::nullopt, "pass_encrypted", kCredential},
        {"the placeholder's text typed again", std::string(ViewLoginH::kPlaceholder), "pass",
         ViewLoginH::kPlaceholder},
        {"a wrong password", std::string("wrong"), "pass", "wrong"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const size_t before = server.Calls("Login_Hospital_V2").size();
        if (row.typed) {
            engine::InputField* field = ViewLoginH::current()->InputFields["InputFieldPW"];
            // Passing through another text makes sure that the field really changes, even when the
            // row's text equals what it already holds.
            field->SetText("x");  // an edit
            field->SetText(*row.typed);
        }
        ViewLoginH::current()->OnBtnLogin();
        // The client's refusal alert comes with the answer.
        ASSERT_TRUE(run.process.StepUntil([] { return Navigation::current()->GetCurPopup() != nullptr; }));
        // A few more frames, so that a wrong change of screen after the refusal would show.
        run.process.StepFrames(5);
        EXPECT_EQ(run.CurrentView(), "ViewLoginH") << "rc -1 stays";
        HPopup* alert = Navigation::current()->GetCurPopup();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->Params.GetString("Message").value_or(""), Language::GetString("not_match_id_pass"));
        EXPECT_EQ(alert->Params.GetString("PosBtnText").value_or(""), Language::GetString("BTN_OK"))
            << "the button's text, not its key";
        const auto calls = server.Calls("Login_Hospital_V2");
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().Field(row.field), row.sent);
        // Closed before the next row, whose wait for a popup would otherwise be met at once by
        // this old alert.
        Navigation::current()->PopPopup(alert);
        ASSERT_TRUE(run.process.StepUntil([] { return Navigation::current()->GetCurPopup() == nullptr; }));
    }
    server.ClearOverride("Login_Hospital_V2");
}

TEST_F(ClinicStartTest, ASignInAskedForGoesOutAfterAFailedLaunchAndAQuietOneGivesTheButtonBack) {
    {
        SCOPED_TRACE("the failed launch switched the offline mode on");
        // Cut off midway: no reply (a server that answers 500 is there and switches nothing).
        loopback.Reply("/node/app/launch", ScriptedReply{.body = std::string(4096, 'x'), .drop = true});
        ClinicRun run(data.Path(), server);
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.StepUntilView("ViewLoginH"));
        // Makes sure the condition holds before the sign-in. With the offline mode off, a
        // successful sign-in would say nothing about this case.
        ASSERT_TRUE(AppHooks::Get()->Offline().OFFLINE_MODE.load());
        run.SignIn(kClinicID, kClinicPW);
        ASSERT_TRUE(run.StepUntilView("ViewReportH"));
        EXPECT_EQ(server.Calls("Login_Hospital_V2").size(), 1u);
    }
    {
        SCOPED_TRACE("no network");
        TempDir folder;
        ClinicRun run(folder.Path(), server);
        // In force before Start(), so neither the launch nor the sign-in has a network. The login
        // screen must come up all the same.
        NoNetwork offline;
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.StepUntilView("ViewLoginH"));
        const size_t before = server.Calls("Login_Hospital_V2").size();
        run.SignIn(kClinicID, kClinicPW);
        ViewLoginH* login = ViewLoginH::current();
        EXPECT_TRUE(login->IsButtonsLock());
        // One second before the limit the button must still be held, and half a second after it
        // the button must be free. No answer arrives in between, so the wait alone can release it.
        run.StepVirtual(ViewLoginH::kSignInWaitSeconds - 1);
        EXPECT_TRUE(login->IsButtonsLock()) << "still waiting";
        run.StepVirtual(1.5);
        EXPECT_FALSE(login->IsButtonsLock()) << "the button is given back";
        EXPECT_EQ(run.CurrentView(), "ViewLoginH");
        EXPECT_EQ(server.Calls("Login_Hospital_V2").size(), before) << "nothing goes out without a network";
    }
}

TEST_F(ClinicStartTest, NoUpdateAlertWhateverVersionTheServerDemands) {
    // The demanded version sits in an XML text inside the JSON reply.
    loopback.Reply(
        "/node/app/launch",
        ScriptedReply{.body = R"({"result":"1","appData":{"AppValues":)"
                              R"("<AppValues><FORCE_UPDATE_VER>99.0.0</FORCE_UPDATE_VER></AppValues>"}})"});
    ClinicRun run(data.Path(), server);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.StepUntilView("ViewLoginH"));
    run.process.StepFrames(20);
    // Without this check the missing alert could also mean that the launch's values had not been
    // read yet.
    ASSERT_EQ(AppData::current().appValue.ForceUpdateVer, "99.0.0") << "the server demands a newer version";
    EXPECT_EQ(Navigation::current()->GetCurPopup(), nullptr);
    EXPECT_EQ(run.CurrentView(), "ViewLoginH");
}

TEST_F(ClinicStartTest, AnEarlierSignInsWaitLeavesTheButtonOfALaterQuietOneHeld) {
    ClinicRun run(data.Path(), server);
    server.Override("Login_Hospital_V2", ScriptedReply{.body = R"(<response>{"rc":"-1"}</response>)"});
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.StepUntilView("ViewLoginH"));
    run.SignIn(kClinicID, std::string("wrong"));
    ViewLoginH* login = ViewLoginH::current();
    ASSERT_TRUE(run.process.StepUntil([] { return Navigation::current()->GetCurPopup() != nullptr; }));
    // The refusal releases the button before the limit is reached, while the first sign-in's wait
    // is still counting. That leftover wait is what the rest of the test is about.
    EXPECT_FALSE(login->IsButtonsLock()) << "the refusal gave the button back";
    Navigation::current()->PopPopup(Navigation::current()->GetCurPopup());
    run.StepVirtual(ViewLoginH::kSignInWaitSeconds / 2);
    {
        // Without a network the second sign-in gets no answer, so nothing but a wait can release
        // the button.
        NoNetwork offline;
        run.SignIn(kClinicID, std::string("wrong again"));
        EXPECT_TRUE(login->IsButtonsLock());
        // With W for the limit, the second sign-in begins about W/2 after the first. This step
        // brings the first to W + 1 and the second to W/2 + 1, so a release now could only come
        // from the first one's wait. The next W/2 takes the second past its own limit.
        run.StepVirtual(ViewLoginH::kSignInWaitSeconds / 2 + 1);
        EXPECT_TRUE(login->IsButtonsLock()) << "the first sign-in's wait is over, the second's is not";
        run.StepVirtual(ViewLoginH::kSignInWaitSeconds / 2);
        EXPECT_FALSE(login->IsButtonsLock()) << "the second sign-in's wait gives it back";
    }
    server.ClearOverride("Login_Hospital_V2");
}

TEST_F(ClinicStartTest, ASuccessWithoutAClinicSignsNobodyIn) {
    // The reply says success with rc 1 but its user is empty. Both roads, the automatic one and
    // the one by hand, must judge by the user and not by the rc alone.
    server.Override("Login_Hospital_V2",
                    ScriptedReply{.body = R"(<response>{"rc":"1","data":{"user":{}}}</response>)"});
    {
        SCOPED_TRACE("the automatic sign-in at start");
        TempDir folder;
        ClinicRun run(folder.Path(), server);
        DataManager::SetEncryptedString("LAST_LOGIN_ID", kClinicID);
        DataManager::SetEncryptedString("LAST_LOGIN_PW", kCredential);
        const size_t before = server.Calls("Login_Hospital_V2").size();
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.process.StepUntil([&] {
            // Both conditions are needed: a start that left its screen without trying the stored
            // login would otherwise pass as well.
            return server.Calls("Login_Hospital_V2").size() > before && run.CurrentView() != "ViewStartH";
        }));
        EXPECT_EQ(run.CurrentView(), "ViewLoginH");
        EXPECT_TRUE(AppDataH::current().user.UserID.empty());
    }
    {
        SCOPED_TRACE("the sign-in by hand");
        TempDir folder;
        ClinicRun run(folder.Path(), server);
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.StepUntilView("ViewLoginH"));
        run.SignIn(kClinicID, std::string(kClinicPW));
        ViewLoginH* login = ViewLoginH::current();
        ASSERT_TRUE(login->IsButtonsLock());
        // The button's release is the sign that the reply was handled, since no change of screen
        // is expected here. The frames after it leave room for a wrong one.
        ASSERT_TRUE(run.process.StepUntil([&] { return !login->IsButtonsLock(); })) << "answered";
        run.process.StepFrames(5);
        EXPECT_EQ(run.CurrentView(), "ViewLoginH");
        EXPECT_FALSE(AppDataH::current().dbFever->IsInit());
    }
    server.ClearOverride("Login_Hospital_V2");
}

TEST_F(ClinicStartTest, ASignOutAndASecondClinicsSignInInOneRunOpenTheSecondDatabase) {
    ClinicRun run(data.Path(), server);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.StepUntilView("ViewLoginH"));
    run.SignIn(kClinicID, kClinicPW);
    ASSERT_TRUE(run.StepUntilView("ViewReportH"));
    // Shared with the callback, so the flag still exists if the wait fails and the test returns
    // before the logout has ended.
    auto done = std::make_shared<bool>(false);
    engine::Spawn(AppDataH::current().user.LogoutAsync(), [done] { *done = true; });
    ASSERT_TRUE(run.process.StepUntil([&] { return *done; }));
    // The logout is called on the user directly, so the test itself brings up the login screen.
    Navigation::current()->PushView("ViewLoginH");
    ASSERT_TRUE(run.StepUntilView("ViewLoginH"));
    ASSERT_TRUE(run.LoginReady());
    EXPECT_EQ(ViewLoginH::current()->InputFields["InputFieldID"]->text(), "") << "the login was emptied";
    run.SignIn("clinic2", "pw-two");
    ASSERT_TRUE(run.StepUntilView("ViewReportH"));
    // The user must now be the second clinic, and the open file the one named after its number.
    // The first clinic's database has another name, so its records cannot appear here.
    EXPECT_EQ(AppDataH::current().user.UserID, "H2200002");
    EXPECT_EQ(AppDataH::current().dbFever->GetDBPath(),
              (data.Path() / (HUtil::MD5("H2200002") + ".bytes")).string());
}

}  // namespace

namespace {

// The message of the alert on top, once one opens; "" when none does.
std::string AlertOnTop(ClinicRun& a_run) {
    // A popup without a "Message" gives the empty text too, so a comparison with the expected
    // message fails instead of stopping the test.
    if (!a_run.process.StepUntil([] { return Navigation::current()->GetCurPopup() != nullptr; })) return "";
    return Navigation::current()->GetCurPopup()->Params.GetString("Message").value_or("");
}

}  // namespace

// A network but no server behind the configured address: the sign-in says it failed instead of leaving the
// screen as it was.
TEST_F(ClinicStartTest, ASignInWhoseServerCannotBeReachedSaysSo) {
    ClinicRun run(data.Path(), server);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.StepUntilView("ViewLoginH"));
    // Stopped only after the login screen is up, so the start itself still had its server. The
    // device keeps its network, unlike with NoNetwork, and the sign-in must end in an alert rather
    // than in a quiet wait.
    loopback.Stop();
    run.SignIn(kClinicID, kClinicPW);
    EXPECT_EQ(AlertOnTop(run), Language::GetString("COMMON_ERROR_ALERT_ERROR"));
    EXPECT_EQ(run.CurrentView(), "ViewLoginH");
}
