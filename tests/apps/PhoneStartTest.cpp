// The phone edition's start road through the same start function as the program: a fresh data folder with
// the packaged configuration (a placeholder server where nothing listens) starts offline to the permission
// popup over the login screen, and once the popup is answered the next start shows the login screen alone;
// against the loopback server a typed sign-in reaches the main screen, and later starts sign in by
// themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/core/sync/DataSyncManager.h"
#include "apps/phone/PhoneStart.h"
#include "features/account/ViewLogin.h"
#include "features/account/ViewStart.h"
#include "features/home/ViewMain.h"
#include "framework/core/net/HURLRequest.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupPermission.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/StartTask.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
using vesko::test::PhoneProcess;
using vesko::test::TempDir;

namespace {

// The template a screen or popup was made from: the loader's instances carry the instance suffix.
std::string NameOf(const HView* a_view) {
    std::string name = a_view ? a_view->object().name() : "";
    if (const auto clone = name.find("(Clone)"); clone != std::string::npos) name.erase(clone);
    return name;
}

// The launch replies the controller's trace reports while it lives.
class LaunchReplies {
public:
    LaunchReplies() {
        m_id = engine::Log::Subscribe(
            [this](engine::LogLevel, const std::string& a_message, const std::string&) {
                const std::string prefix = "AppManager: launch reply \"";
                if (a_message.rfind(prefix, 0) == 0) replies.push_back(a_message.substr(prefix.size()));
            });
    }
    ~LaunchReplies() { engine::Log::Unsubscribe(m_id); }
    std::vector<std::string> replies;

private:
    int m_id = 0;
};

TEST(PhoneStartTest,
     AFreshFolderStartsOfflineToThePermissionPopupOverTheLoginScreenAndTheNextStartShowsItAlone) {
    TempDir data;
    {
        PhoneProcess run(data.Path());
        LaunchReplies launch;
        ASSERT_TRUE(StartPhoneEdition(run.engine()));
        AppManager::SetAppDebugMode(true);  // before the launch call, which waits for the locale
        ASSERT_TRUE(run.StepUntil([] { return AppManager::AppLaunchApiCalled; }));
        run.StepFrames(50);
        AppManager::SetAppDebugMode(false);

        ASSERT_EQ(launch.replies.size(), 1u);
        EXPECT_EQ(launch.replies[0].rfind("Error :", 0), 0u) << launch.replies[0];
        EXPECT_TRUE(AppManager::OFFLINE_MODE);
        EXPECT_EQ(DataManager::GetString("LATEST_RESPONSE_APPLAUNCH", ""), "")
            << "an error text is never stored";
        Navigation* nav = Navigation::current();
        ASSERT_NE(nav, nullptr);
        EXPECT_EQ(NameOf(nav->GetCurView()), "ViewLogin");
        EXPECT_EQ(nav->GetViewCount(), 1) << "the start screen has given way";
        EXPECT_EQ(ViewStart::current(), nullptr);
        EXPECT_EQ(NameOf(nav->GetCurPopup()), "PopupPermission");
        EXPECT_EQ(nav->GetPopupCount(), 1);

        ASSERT_NE(PopupPermission::current(), nullptr);
        PopupPermission::current()->OnBtnClose();
        run.StepFrames(100);
        EXPECT_EQ(nav->GetPopupCount(), 0);
        EXPECT_TRUE(DataManager::GetBool("PERMISSION_POPUP", false));
    }
    {
        PhoneProcess run(data.Path());
        ASSERT_TRUE(StartPhoneEdition(run.engine()));
        ASSERT_TRUE(run.StepUntil([] { return AppManager::AppLaunchApiCalled; }));
        run.StepFrames(100);
        Navigation* nav = Navigation::current();
        ASSERT_NE(nav, nullptr);
        EXPECT_EQ(nav->GetPopupCount(), 0);
        EXPECT_EQ(NameOf(nav->GetTopView()), "ViewLogin");
    }
}

TEST(PhoneStartTest, ATypedSignInReachesTheMainScreenAndLaterStartsSignInByThemselves) {
    test::AppWorld world;
    world.server.AddLoginUser(
        {.userNo = 12, .id = "mira", .password = "pw 1", .credential = "tok-mira", .record = {}});
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewLogin") && ViewLogin::current(); }))
        << "a fresh data folder stops on the login screen";
    world.StepFrames(3);
    // As a user does it: tap the field, type, tap the button.
    test::UiDriver& ui = world.ui();
    ASSERT_TRUE(ui.Tap(*ViewLogin::current()->object().Find("Canvas/Body/InputFieldID")));
    ui.Type("mira");
    ASSERT_TRUE(ui.Tap(*ViewLogin::current()->object().Find("Canvas/Body/InputFieldPW")));
    ui.Type("pw 1");
    EXPECT_EQ(ViewLogin::current()->DicMarks["InputFieldID"]->inputField()->text(), "mira");
    EXPECT_EQ(ViewLogin::current()->DicMarks["InputFieldPW"]->inputField()->text(), "pw 1");
    ASSERT_TRUE(ui.Tap(*ViewLogin::current()->object().Find("Canvas/Body/BtnLogin")));
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain"); }));
    EXPECT_EQ(world.server.Calls("Login_V2").at(0).Field("pass"), "pw 1");
    EXPECT_EQ(AppData::current().user.UserNo, 12);
    ASSERT_TRUE(AppData::current().dbFever && AppData::current().dbFever->IsInit());
    EXPECT_TRUE(std::filesystem::exists(AppData::current().dbFever->GetDBPath()));

    // The same folder again: signed in without the login screen.
    ASSERT_TRUE(world.Restart());
    bool loginShown = false;
    ASSERT_TRUE(world.StepUntil([&] {
        loginShown = loginShown || ViewLogin::current() != nullptr;
        return world.OnlyView("ViewMain");
    }));
    EXPECT_FALSE(loginShown);
    EXPECT_EQ(world.server.Calls("Login_V2").size(), 2u);
    EXPECT_EQ(world.server.Calls("Login_V2").back().Field("pass_encrypted"), "tok-mira");

    // And with the server failing, from the stored sign-in; a server that answers 500 is there, so the
    // phone is not switched offline and its next sync tries the server again.
    world.server.ScriptLaunch(test::AppServer::Launch::Http500);
    world.server.Override("Login_V2", test::ScriptedReply{.status = 500, .body = ""});
    ASSERT_TRUE(world.Restart());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain"); }));
    EXPECT_FALSE(AppManager::OFFLINE_MODE);
    EXPECT_EQ(AppData::current().user.UserNo, 12);
    EXPECT_EQ(AppData::current().dbFever->GetDBPath(), AppData::current().dbFever->GetDBPath(12));
}

TEST(PhoneStartTest, TheSignedInUsersSeededChildAndReadingReachTheMainScreen) {
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
    ASSERT_TRUE(
        world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "2024-03-01"}, {"weight", "12.5"}}));
    ASSERT_TRUE(world.SeedRecord(
        {{"_id", "-1"}, {"baby_id", "5"}, {"type", "1"}, {"data_1", "38.5"}, {"data_2", "C"}},
        std::chrono::minutes(30)));
    EXPECT_TRUE(test::AppWorld::SeedDataSet("MAIN", R"({"COUNTRY":[{"ID":"1","LOCALE":"KR","CN":"82"}]})"));
    EXPECT_FALSE(test::AppWorld::SeedDataSet("MAIN", "{not json"));
    EXPECT_EQ(AppData::current().Data["MAIN"]["COUNTRY"]["0"]["CN"].Value(), "82");
    ViewMain* main = ViewMain::current();
    const int refreshes = main->feverRefreshes();
    main->UpdateView();
    ASSERT_TRUE(world.StepUntil([&] { return main->feverRefreshes() > refreshes; }));
    EXPECT_EQ(ViewMain::ChildNameText(), "Ari");
    // 38.5 degrees Celsius in the unit of the "us" locale.
    const std::string shown = main->Texts["TextRecentTemp"]->text();
    EXPECT_EQ(shown.rfind("101.3", 0), 0u) << shown;
}

// The navigation lowers the frame rate on an idle screen, so that a frame lasts tens of milliseconds of
// virtual time: a reply that takes a second of real time must still beat a ten-second time-out however
// quickly the test steps.
TEST(PhoneStartTest, AReplySlowerThanTheIdleFramesStillBeatsItsTimeOut) {
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
    world.server.loopback().Reply("/slow",
                                  {.body = "late but here", .delay = std::chrono::milliseconds(1500)});
    world.engine().SetTargetFrameRate(10);
    HURLRequest request(world.server.loopback().Url("/slow"));
    auto result = test::StartTask(request.RequestAsync(true, 10));
    world.StepFrames(150);  // 15 s of virtual time at 10 frames a second
    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->value, "late but here");
}

}  // namespace

// One failed call in the start sync must not cut a signed-in phone off: a server that answered 503 is there,
// and the next sync reaches it without a sign-in.
TEST(PhoneStartTest, A503InTheStartSyncLeavesTheNextSyncReachingTheServer) {
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
    world.server.Override("GetBabyData_V2", test::ScriptedReply{.status = 503, .body = "busy"});
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] {
        return !world.server.Calls("GetBabyData_V2").empty() && test::AppWorld::MainScreenSettled();
    }));
    world.server.ClearOverride("GetBabyData_V2");
    const size_t before = world.server.Calls("GetBabyData_V2").size();
    EXPECT_FALSE(AppManager::OFFLINE_MODE);
    auto synced = test::StartTask(DataSyncManager::current().TrySyncAllDataAsync(true));
    ASSERT_TRUE(world.StepUntil([&] { return synced->done; }));
    EXPECT_TRUE(synced->value);
    EXPECT_EQ(world.server.Calls("GetBabyData_V2").size(), before + 1);
    EXPECT_EQ(world.server.Calls("Login_V2").size(), 1u) << "no second sign-in";
}
