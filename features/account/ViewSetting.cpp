/*
 * Runs the settings menu: it wires the rows and keeps them in step with the signed-in user, the
 * language and the test mode. OnInit attaches the handlers once and ends in Refresh, which also
 * runs when the view is shown or active again and after a language or test mode change. Several
 * rows just push another screen. Leaving goes from a confirmation to the server and, on success,
 * to LeaveAsync, which needs no screen. Taps on the bottom area are counted inside a timed window
 * task and flip the test mode.
 */
#include "features/account/ViewSetting.h"

#include <memory>
#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/logs/LogManager.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/account/LeftAccountFiles.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/core/text/PackagedText.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void ViewSetting::OnInit() {
    if (m_bInit) return;
    TakeBag();
    InitDicObject();
    ShowButton("BtnUploadLog", false);
    Wire("BtnBack", &ViewSetting::OnBtnBack);
    Wire("BtnAlarm", &ViewSetting::OnBtnAlarm);
    Wire("BtnUnit", &ViewSetting::OnBtnUnit);
    Wire("BtnLanguage", &ViewSetting::OnBtnLanguage);
    Wire("BtnChangeAccount", &ViewSetting::OnBtnChangeAccount);
    Wire("BtnChangeToRegularMemeber", &ViewSetting::OnBtnChangeToRegularMemeber);
    Wire("BtnLeave", &ViewSetting::OnBtnLeave);
    Wire("BtnButtomArea", &ViewSetting::OnBtnButtomArea);
    Wire("BtnUploadLog", &ViewSetting::OnBtnUploadLog);
    engine::Ref<ViewSetting> self(this);
    for (int term = 1; term <= kTermCount; ++term)
        if (engine::Button* button = Buttons["BtnTerms" + std::to_string(term)])
            button->onClick().AddListener([self, term] {
                if (ViewSetting* s = self.Get()) s->OnBtnTerms(term);
            });
    const bool korea = Locale::current() == "kr";
    ShowButton("BtnTerms3", korea);
    ShowButton("BtnTerms4", korea);
    if (HView* view = ViewComponent.Get()) {
        // Shown again after a screen above closed, or active again after a popup above closed.
        const auto refresh = [self] {
            if (ViewSetting* s = self.Get()) s->Refresh();
        };
        view->OnViewVisibleListener.AddListener(refresh);
        view->OnViewActiveListener.AddListener(refresh);
    }
    // Set before the call below, because Refresh returns at once while the flag is false.
    m_bInit = true;
    Refresh();
}

void ViewSetting::ShowButton(const char* a_szButton, bool a_bShow) {
    if (engine::Button* button = Buttons[a_szButton]) button->object().SetActive(a_bShow);
}

// Does nothing before OnInit is done or after the screen is destroyed, since view listeners and
// picker answers decide when it is called.
void ViewSetting::Refresh() {
    if (!m_bInit || IsDestroyed()) return;
    const bool member = AppData::current().user.Type == 0;
    ShowButton("BtnChangeAccount", member);
    ShowButton("BtnLeave", member);
    ShowButton("BtnTerms3", member);
    ShowButton("BtnChangeToRegularMemeber", !member);
    engine::Ref<ViewSetting> self(this);
    // The layout work waits for the next frame, after the rows above have been switched on or off.
    // The screen may be gone by then, hence the check.
    HProcManager::RunNextFrameOnMainThread(
        [self] {
            if (ViewSetting* s = self.Get()) {
                s->ScrollAutoEnable();
                s->ScrollLayoutOptimize();
            }
        },
        1);
    if (HDicMark* mark = DicMarks["BtnLanguage"])
        if (engine::Text* text = mark->text())
            text->SetText(Language::GetString("LANGUAGE_SELECT") + " : " + Language::LANGUAGE_NAME());
    const bool testMode = AppData::current().option.IsTestMode();
    if (HDicMark* mark = DicMarks["TextVersion"])
        if (engine::Text* text = mark->text())
            text->SetText(" " + Language::GetString("msg_version_1") + " " +
                          Config::GetString(DataManager::bIsIOS() ? "APP_VER_IOS" : "APP_VER") +
                          (testMode ? " (TEST_MODE)" : ""));
    ShowButton("BtnUploadLog", testMode);
}

void ViewSetting::OnBtnAlarm() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewSettingAlarm");
}

void ViewSetting::OnBtnUnit() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewSettingUnit");
}

void ViewSetting::OnBtnChangeAccount() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewSettingUserInfo");
}

void ViewSetting::OnBtnChangeToRegularMemeber() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewChangeToRegularMemeber");
}

std::string ViewSetting::TermName(int a_nTerm) {
    return "Text/" + Language::LANGUAGE_PREFIX() + "_" + Locale::currentValid() + "_clause_" +
           std::to_string(a_nTerm);
}

void ViewSetting::OnBtnTerms(int a_nTerm) {
    const std::string name = TermName(a_nTerm);
    const std::optional<std::string> html = PackagedText::Load(name);
    // A missing text is logged and the page still opens, with its title and an empty body.
    if (!html) engine::Log::Warning("ViewSetting: no term text " + name);
    if (Navigation* nav = Navigation::current())
        nav->PushWebView("", html.value_or(""), Language::GetString("mn_clause_" + std::to_string(a_nTerm)),
                         true, false);
}

void ViewSetting::OnBtnLanguage() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // Built anew at every opening, so the ticked item is the language in use now and not the one
    // at the first opening.
    m_ltLanguageItems.clear();
    const auto& names = Language::LANGUAGE_NAMES();
    for (size_t i = 0; i < names.size(); ++i) {
        const int index = static_cast<int>(i);
        m_ltLanguageItems.push_back(std::make_shared<PopupPicker::PopupPickerItem>(
            index, names[i], index == Language::LANGUAGE_TYPE()));
    }
    engine::Ref<ViewSetting> self(this);
    nav->PushPopupPicker(
        [self](PopupPicker::ResultCode a_code, const PopupPicker::ItemList& a_checked, const HParams&) {
            // Cancelling, or confirming with nothing checked, changes nothing. Otherwise Index is
            // the position in LANGUAGE_NAMES, the same number that LANGUAGE_TYPE is compared with
            // above.
            if (a_code != PopupPicker::ResultCode::OK || a_checked.empty()) return;
            if (ViewSetting* s = self.Get()) s->SelectLanguage(a_checked[0]->Index);
        },
        m_ltLanguageItems, 1, Language::GetString("txt_select"), false, 1);
}

void ViewSetting::SelectLanguage(int a_nType) {
    // The type goes first, because Refresh reads its texts through Language. Refresh is needed for
    // the language and version lines, which this screen puts together itself.
    Language::SetLANGUAGE_TYPE(a_nType);
    if (Navigation* nav = Navigation::current()) nav->UpdateLanguage();
    Refresh();
    // The pending reminders carry their texts; the push topics do not follow the language.
    AlarmManager::UpdateAllAlarms();
}

void ViewSetting::OnBtnLeave() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    nav->PushPopupAlert(
        Language::GetString("popup_member_leave_confirm"),
        [](PopupAlert::ResultCode a_code, const HParams&) {
            // Nothing here captures the screen: the server can answer after it has closed, and the
            // static LeaveAsync carries on from there.
            if (a_code != PopupAlert::ResultCode::OK) return;
            ApiManager::current().MemberLeave([](std::string a_strReply) {
                // An empty reply or a code other than 1 ends the matter here, without signing out.
                if (a_strReply.empty()) return;
                HKeyValueData reply = ReadReply(a_strReply);
                if (ReplyCode(reply) != 1) return;
                engine::Spawn(LeaveAsync());
            });
        },
        "", Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
}

engine::Task<void> ViewSetting::LeaveAsync() {
    // Named by the sign-in stamp, which the sign-out clears.
    const LeftAccountFiles files = LeftAccountFiles::OfSignedInUser();
    co_await AppData::current().user.LogoutAsync();
    co_await engine::Seconds{0.05f};
    if (Navigation* nav = Navigation::current()) {
        // Everything open is popped before the login screen is pushed, which leaves login as the
        // only screen.
        nav->PopViewAll(true);
        nav->PopPopupAll(true);
        nav->PushView("ViewLogin");
    }
    co_await engine::Seconds{0.05f};
    // Shown after PopPopupAll, which would otherwise close this alert too.
    Alert("popup_member_leave_complete");
    // The value in files was taken before the sign-out and lives in this coroutine's frame, so it
    // outlasts both the sign-out and the screen.
    co_await files.DeleteAsync();
}

bool ViewSetting::testModeWindowRunning() const {
    return m_testModeCheck && IsFrameTaskRunning(m_testModeCheck);
}

// Does no work of its own: it waits 20 times one second, and its end is what makes
// testModeWindowRunning false.
engine::FrameTask ViewSetting::TestModeWindow() {
    for (int i = 0; i < kTestModeWindowSeconds; ++i) co_await engine::Seconds{1.f};
}

// The tap that opens the window counts as 1, taps 2 to 19 only raise the count, and tap 20
// switches the mode. If the window runs out after, say, 12 taps, the next tap opens a new one and
// counts as 1 again.
void ViewSetting::OnBtnButtomArea() {
    if (!testModeWindowRunning()) {
        m_nTestModeClickCount = 1;
        m_testModeCheck = StartFrameTask(TestModeWindow());
        return;
    }
    if (++m_nTestModeClickCount < kTestModeTaps) return;
    OptionData& option = AppData::current().option;
    const bool testMode = !option.IsTestMode();
    option.SetIsTestMode(testMode);
    // Without stopping the window, the next tap would add to the old run instead of opening a new
    // one of 20 seconds.
    StopFrameTask(m_testModeCheck);
    m_testModeCheck = {};
    AppManager::SetAppDebugMode(testMode);
    m_nTestModeClickCount = 0;
    Refresh();
    if (FirebaseManager* push = FirebaseManager::current())
        engine::Spawn(push->InitTopics(true), std::function<void(std::optional<HKeyValueData>)>([](auto) {}));
}

// Three addresses a, b and c give a and b on two lines, one gives just a, and none gives an empty
// text, which OnBtnUploadLog replaces with the failure message.
std::string ViewSetting::UploadToastText(const std::vector<std::string>& a_urls) {
    std::string text;
    for (size_t i = 0; i < a_urls.size() && i < 2; ++i) text += (i ? "\n" : "") + a_urls[i];
    return text;
}

void ViewSetting::OnBtnUploadLog() {
    LogManager* logs = LogManager::current();
    if (!logs) return;
    // The answer handler uses no member of the screen, so the toast can still appear after the
    // user has left it.
    engine::Spawn(logs->UploadLogFile(),
                  std::function<void(std::vector<std::string>)>([](std::vector<std::string> a_urls) {
                      Navigation* nav = Navigation::current();
                      if (!nav) return;
                      std::string text = UploadToastText(a_urls);
                      if (text.empty()) text = Language::GetString("log_upload_failed");
                      nav->ShowToast(text, 3.0f, UIToast::TOAST_POS::POS_BOTTOM);
                  }));
}

VESKO_COMPONENT(ViewSetting, .Base<HDicObject>()
                                 .Field("ViewComponent", &ViewSetting::ViewComponent)
                                 .Method("OnInit", &ViewSetting::OnInit)
                                 .Method("OnBtnBack", &ViewSetting::OnBtnBack)
                                 .Method("OnBtnEscape", &ViewSetting::OnBtnEscape));

}  // namespace vesko
