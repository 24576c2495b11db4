// The phone edition's start road through the same start function as the program: a fresh data folder with
// the packaged configuration (a placeholder server where nothing listens) starts offline to the permission
// popup over the start screen, and once the popup is answered the next start shows the start screen alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/AppData.h"
#include "app/core/AppManager.h"
#include "app/core/DBFever.h"
#include "app/core/DataManager.h"
#include "apps/phone/PhoneStart.h"
#include "features/account/ViewStart.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupPermission.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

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

TEST(PhoneStartTest, AFreshFolderStartsOfflineToThePermissionPopupAndTheNextStartShowsTheStartScreenAlone) {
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
        EXPECT_EQ(NameOf(nav->GetCurView()), "ViewStart");
        ASSERT_NE(ViewStart::current(), nullptr);
        engine::Text* status = ViewStart::current()->Texts["TextStatus"];
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text(), Language::GetString("start_status_offline"));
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
        EXPECT_EQ(NameOf(nav->GetTopView()), "ViewStart");
    }
}

TEST(PhoneStartTest, WithoutAServerTheStartScreenOffersALocalGuestWhoReachesADiary) {
    TempDir data;
    PhoneProcess run(data.Path());
    ASSERT_TRUE(StartPhoneEdition(run.engine()));
    ASSERT_TRUE(run.StepUntil([] { return AppManager::AppLaunchApiCalled; }));
    run.StepFrames(50);
    ASSERT_NE(PopupPermission::current(), nullptr);
    PopupPermission::current()->OnBtnClose();
    ASSERT_NE(ViewStart::current(), nullptr);
    engine::Button* guest = ViewStart::current()->Buttons["BtnGuest"];
    ASSERT_NE(guest, nullptr);
    ASSERT_TRUE(run.StepUntil([&] { return guest->object().activeInHierarchy(); }))
        << "nobody can be signed in, so the guest button shows";
    EXPECT_EQ(AppData::current().user.UserNo, 0);

    guest->onClick().Invoke();
    ASSERT_TRUE(run.StepUntil([] { return AppData::current().user.UserNo == -1; }));
    run.StepFrames(10);

    EXPECT_FALSE(guest->object().activeSelf());
    ASSERT_TRUE(AppData::current().dbFever && AppData::current().dbFever->IsInit());
    EXPECT_TRUE(std::filesystem::exists(AppData::current().dbFever->GetDBPath()));
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "NON_REGISTED_GUEST");
    EXPECT_NE(DataManager::GetString("NON_REGISTED_GUEST_CREATE_TIME", ""), "");
    ASSERT_TRUE(run.StepUntil([] {
        Navigation* nav = Navigation::current();
        return nav && NameOf(nav->GetTopView()) == "ViewMain";
    })) << "the signed-in guest reaches the main screen";
}

}  // namespace
