#include "features/account/ViewStart.h"

#include "app/core/ApiManager.h"
#include "app/core/AppData.h"
#include "app/core/AppManager.h"
#include "app/core/DataManager.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void ViewStart::OnInit() {
    TakeBag();
    InitDicObject();
    m_bInit = true;
    ShowGuestButton(false);
    if (engine::Button* button = Buttons["BtnGuest"]) {
        engine::Ref<ViewStart> self(this);
        button->onClick().AddListener([self] {
            if (ViewStart* s = self.Get()) s->OnBtnGuest();
        });
    }
    ShowStatus();
}

void ViewStart::Update() {
    if (!m_bInit) return;
    ShowStatus();
    // The login waits for the launch data, which decide whether the server is there.
    if (!m_bLoginStarted && AppManager::AppLaunchApiCalled) {
        m_bLoginStarted = true;
        TryLogin();
    }
}

std::string ViewStart::StatusText() {
    if (!AppManager::AppLaunchApiCalled) return "";
    return Language::GetString(AppManager::OFFLINE_MODE ? "start_status_offline" : "start_status_online");
}

void ViewStart::ShowStatus() {
    // Offline mode may change later (a resume, the server call base), so the line follows it.
    const std::string status = StatusText();
    if (status == m_strShown) return;
    m_strShown = status;
    if (engine::Text* text = Texts["TextStatus"]) text->SetText(status);
}

void ViewStart::TryLogin() {
    engine::Ref<ViewStart> self(this);
    ApiManager::current().TryAutoLogin([self](std::string a_strReply) {
        if (ViewStart* s = self.Get()) s->OnLoginAnswer(a_strReply);
    });
}

void ViewStart::OnLoginAnswer(const std::string& a_strReply) {
    HKeyValueData reply = HKeyValueData::FromJsonString(HString::ParsingXml(a_strReply, "response").Str());
    HKeyValueDataNode* rc = reply.ToKeyValueDataNode()->FindChild("rc");
    const int code = rc ? HString::ToAtoi(rc->Value(), 0) : 0;
    const UserData& user = AppData::current().user;
    if (code == 1 && user.UserNo != 0) {
        ShowGuestButton(false);
        Navigation* nav = Navigation::current();
        if (nav && nav->PushView("ViewMain")) return;
        std::string who = Language::GetString(user.UserNo < 0 ? "start_signed_in_guest" : "start_signed_in");
        HString::ReplaceAll(who, "[USER]", user.UserID);
        if (engine::Text* text = Texts["TextUser"]) text->SetText(who);
        return;
    }
    ShowGuestButton(true);
}

void ViewStart::OnBtnGuest() {
    ShowGuestButton(false);
    DataManager::SetEncryptedString("LAST_LOGIN_ID", ApiManager::kLocalGuestID);
    DataManager::SetString("NON_REGISTED_GUEST_CREATE_TIME", HString::ToDateTimeToA(HTime::Now()));
    TryLogin();
}

void ViewStart::ShowGuestButton(bool a_bShow) {
    if (engine::Button* button = Buttons["BtnGuest"]) button->object().SetActive(a_bShow);
}

VESKO_COMPONENT(ViewStart, .Base<HDicObject>()
                               .Field("ViewComponent", &ViewStart::ViewComponent)
                               .Method("OnInit", &ViewStart::OnInit)
                               .Method("OnBtnEscape", &ViewStart::OnBtnEscape)
                               .Method("OnBtnGuest", &ViewStart::OnBtnGuest));

}  // namespace vesko
