/*
 * Takes the app from launch to the main screen, the login screen or the forced-update alert.
 * OnInit starts OnStartSequence, which deals with the settings store, carries over older
 * credentials and counts the launch before it starts OnCheckAppInit. That task waits for the
 * edition to be ready and tries a stored sign-in, whose answer OnLoginAnswer turns into the next
 * screen. What differs between editions, such as the target screens and the sign-in itself, is
 * asked of the object Edition() returns.
 */
#include "features/account/ViewStart.h"

#include "app/core/controller/AppManager.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/NativeManager.h"
#include "features/account/AccountEdition.h"
#include "features/account/LoginReply.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SystemOpener.h"

namespace vesko {

namespace {

// ViewSignUp and ViewSignUpGuest write the sign-in under these same two keys as literal text, so a
// change here has to be made there too.
constexpr const char* kLastLoginID = "LAST_LOGIN_ID";
constexpr const char* kLastLoginPW = "LAST_LOGIN_PW";

}  // namespace

const AccountEdition& ViewStart::Edition() const { return AccountEdition::Parents(); }

// A second call must not start another sequence: it would count the launch twice and run two
// sign-ins side by side.
void ViewStart::OnInit() {
    if (m_bStarted) return;
    m_bStarted = true;
    StartFrameTask(OnStartSequence());
}

engine::FrameTask ViewStart::OnStartSequence() {
    TakeBag();
    // Without its settings the start would read as a first install and ask for a sign-in, and the parent
    // might clear the app's data, diary and all: it waits for the store, telling why.
    for (const char* reason = StoreUnavailableText(); reason; reason = StoreUnavailableText()) {
        // The popup's callback and this task share the flag, and shared_ptr keeps it alive for
        // whichever of them lasts longer. Each round makes a new one, so an earlier answer cannot
        // end a later wait.
        const auto answered = std::make_shared<bool>(false);
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlertPreventClose(
                Language::GetString(reason),
                [answered](PopupAlert::ResultCode, const HParams&) { *answered = true; });
        while (!*answered) co_await engine::NextFrame{};
        // Tried only after the user has answered, giving time to free some space first. The loop
        // then asks for the reason again, so the popup returns as long as the store is still full
        // or read-only.
        if (engine::Engine* e = engine::Engine::current()) e->RetrySettings();
    }
    if (engine::Engine* e = engine::Engine::current(); e && !e->settingsReport().setAside.empty()) {
        const auto answered = std::make_shared<bool>(false);
        if (Navigation* nav = Navigation::current()) {
            nav->PushPopupAlert(Language::GetString("settings_reset"),
                                [answered](PopupAlert::ResultCode, const HParams&) { *answered = true; });
            // The renewed store reads as a first run: the permission popup comes after this notice.
            if (AppManager* app = AppManager::current(); app && nav->GetCurPopup())
                app->HoldFirstRunPopupBehind(&nav->GetCurPopup()->object());
        }
        while (!*answered) co_await engine::NextFrame{};
    }
    const AccountEdition& edition = Edition();
    if (edition.IsFirstLaunch()) {
        // Both old values have to be read before CarryOverOldVersion, which blanks them on the
        // native side.
        auto idTask = NativeManager::GetNativeAppDataAsync("user_id");
        const std::string id = co_await idTask;
        auto pwTask = NativeManager::GetNativeAppDataAsync("pass");
        const std::string pw = co_await pwTask;
        CarryOverOldVersion(id, pw);
        edition.ReportStatistics("FIRST_LAUNCH", "LAUNCH", 1);
    }
    // Counted on every start, also one that ends on the forced-update alert.
    DataManager::SetInt("LAUNCH_COUNT", DataManager::GetInt("LAUNCH_COUNT", 0) + 1);
    edition.ReportStatistics("LAUNCH_V" + Config::GetString("APP_VER"), "LAUNCH", 1);
    edition.ReportScreenView("ViewStart");
    StartFrameTask(OnCheckAppInit());
}

// Null means the start can go on. Otherwise the result is a key for Language::GetString, not the
// text to show.
const char* ViewStart::StoreUnavailableText() {
    engine::Engine* e = engine::Engine::current();
    if (!e || e->settings()) return nullptr;
    switch (e->settingsReport().failure) {
        case engine::StoreFailure::Full:
            return "settings_storage_full";
        case engine::StoreFailure::ReadOnly:
            return "settings_read_only";
        default:
            // Nothing the parent could do about it: the start goes on without stored settings, as before.
            return nullptr;
    }
}

void ViewStart::CarryOverOldVersion(const std::string& a_strID, const std::string& a_strPW) {
    // The earlier version's credentials are no longer kept on the native side.
    NativeManager::SetNativeAppData("user_id", "");
    NativeManager::SetNativeAppData("pass", "");
    if (!a_strID.empty()) DataManager::SetEncryptedString("OLD_VER_ID", a_strID);
    if (!a_strPW.empty()) {
        DataManager::SetEncryptedString("OLD_VER_PW", a_strPW);
        Edition().CarriedPassword().SetValue(a_strPW);
    }
    // The old ID only fills a gap, so a sign-in already stored by this version is kept. The old
    // password is not put under kLastLoginPW; it goes to CarriedPassword, which ShouldTryAutoLogin
    // looks at last.
    if (!a_strID.empty() && DataManager::GetDecryptedString(kLastLoginID).empty())
        DataManager::SetEncryptedString(kLastLoginID, a_strID);
}

// The three waits run one after another, so the update check sees an edition that has finished all
// of them. A forced update ends the task before ads are set up or a sign-in is tried.
engine::FrameTask ViewStart::OnCheckAppInit() {
    const AccountEdition& edition = Edition();
    co_await engine::Until{[&edition] { return edition.LaunchDataTaken(); }};
    co_await engine::Until{[&edition] { return edition.ControllerInit(); }};
    co_await engine::Until{[&edition] { return edition.AdsReady(); }};
    if (edition.NeedForceUpdate()) {
        ModalForceUpdateAlert();
        co_return;
    }
    edition.InitAds();
    if (!ShouldTryAutoLogin(edition)) {
        GoToLoginView();
        co_return;
    }
    // OnLoginAnswer undoes this lock as its first step, before any screen is chosen.
    LockObjects();
    // Held as a reference because the wait below may open the login screen first; an answer that
    // comes once this screen is gone is dropped.
    engine::Ref<ViewStart> self(this);
    edition.TryAutoLogin([self](std::string a_strReply) {
        if (ViewStart* s = self.Get()) s->OnLoginAnswer(a_strReply);
    });
    // Zero or less sets no limit, and only the answer leads on. With 5, the login screen opens
    // after five seconds without an answer.
    const double wait = edition.SilentSignInSeconds();
    if (wait <= 0) co_return;
    // An answer replaces this screen and ends this task with it; silence leaves signing in to the user.
    co_await engine::Seconds{wait};
    GoToLoginView();
}

// The local guest needs no password, as no server is asked to know it. Any other ID needs a stored
// password beside it, or else a carried one: "kim01" with neither gives false and the login screen
// opens.
bool ViewStart::ShouldTryAutoLogin(const AccountEdition& a_edition) {
    const std::string id = DataManager::GetDecryptedString(kLastLoginID);
    if (id == ApiManager::kLocalGuestID) return true;
    if (!id.empty() && !DataManager::GetDecryptedString(kLastLoginPW).empty()) return true;
    return !a_edition.CarriedPassword().Value().empty();
}

void ViewStart::OnLoginAnswer(const std::string& a_strReply) {
    UnlockObjects();
    const LoginReply reply = LoginReply::Read(a_strReply);
    if (reply.rc == 1) {
        // A success that signed nobody in would open the main screen for no one.
        if (Edition().SignedIn()) {
            GoToMainView();
            return;
        }
        engine::Log::Warning("ViewStart: the sign-in answered success but nobody is signed in");
    } else if (!reply.hasRc && reply.noAnswer && TryOfflineLogin()) {
        // Only a missing answer leads to the offline sign-in. A refusal such as rc -1 has a code,
        // so it goes to the login screen and cannot be passed by using stored data.
        GoToMainView();
        return;
    } else if (!reply.hasRc && !reply.noAnswer) {
        engine::Log::Warning("ViewStart: the sign-in answer cannot be read; the login screen opens");
    }
    GoToLoginView();
}

bool ViewStart::TryOfflineLogin() { return Edition().TryOfflineLogin(); }

void ViewStart::GoToMainView() {
    if (Navigation* nav = Navigation::current()) {
        // The old screens are popped before the push, so the new one is not laid on top of the
        // start screen.
        nav->PopViewAll(true);
        nav->PushView(Edition().MainView());
    }
}

void ViewStart::GoToLoginView() {
    if (Navigation* nav = Navigation::current()) {
        nav->PopViewAll(true);
        nav->PushView(Edition().LoginView());
    }
}

// The callback captures nothing, so the alert can renew itself without a ViewStart object. Each
// answer shows it again, and only OK opens the store page first.
void ViewStart::ModalForceUpdateAlert() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    nav->PushPopupAlertPreventClose(
        Language::GetString("need_force_update"),
        [](PopupAlert::ResultCode a_code, const HParams&) {
            if (a_code == PopupAlert::ResultCode::OK)
                engine::OpenURL(
                    Config::GetString(DataManager::bIsIOS() ? "URL_APP_STORE" : "URL_GOOGLE_PLAY"));
            // The only way on is the store.
            ModalForceUpdateAlert();
        },
        Language::GetString("new_version"), Language::GetString("btn_update"), "", 1.0f, false,
        engine::TextAnchor::MiddleCenter);
}

VESKO_COMPONENT(ViewStart, .Base<HDicObject>()
                               .Field("ViewComponent", &ViewStart::ViewComponent)
                               .Method("OnInit", &ViewStart::OnInit)
                               .Method("OnBtnEscape", &ViewStart::OnBtnEscape));

}  // namespace vesko
