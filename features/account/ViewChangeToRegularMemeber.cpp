/*
 * Checks the typed ID, e-mail address and password on the device, then asks the server to change
 * the account. OnBtnAgree stops at the first check that fails and shows its alert. Past the
 * checks, the request's callback passes the reply, with the ID and address that were sent, to the
 * static OnReply. On code 1 that stores the credentials, updates the shared user in AppData and
 * closes the screen if it still exists.
 */
#include "features/account/ViewChangeToRegularMemeber.h"

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/InputField.h"

namespace vesko {

void ViewChangeToRegularMemeber::OnInit() {
    // A repeated call must not wire the buttons a second time.
    if (m_bInit) return;
    m_bInit = true;
    TakeBag();
    InitDicObject();
    m_ifID.Reset(Field("InputField_ID"));
    m_ifPW.Reset(Field("InputField_PW"));
    m_ifPWCon.Reset(Field("InputField_ConfirmPW"));
    m_email.Init(*this);
    Wire("BtnAgree", &ViewChangeToRegularMemeber::OnBtnAgree);
    Wire("BtnBack", &ViewChangeToRegularMemeber::OnBtnBack);
}

void ViewChangeToRegularMemeber::OnBtnAgree() {
    const std::string address = m_email.Address();
    // An unset field reads as empty text, so the checks below need no null test of their own.
    const std::string id = m_ifID ? m_ifID->text() : "";
    const std::string pw = m_ifPW ? m_ifPW->text() : "";
    const std::string confirm = m_ifPWCon ? m_ifPWCon->text() : "";
    // Only the length: the server decides about the characters.
    if (!LengthWithin(id, 4, 15)) return Alert("not_match_id_patten");
    // A domain containing '<' is refused whatever the address check would say of it.
    if (m_email.Domain().find('<') != std::string::npos || !HString::IsEmailString(address))
        return Alert("not_match_email_patten");
    if (!IsPasswordString(pw)) return Alert("not_match_pass_patten");
    if (pw != confirm) return Alert("not_match_pass");
    if (!HUtil::IsConnectedInternet()) return Alert("COMMON_ERROR_ALERT_1000");
    // The reply may arrive after this method has returned: the ID and address are captured by
    // value, the screen by a Ref that gives null once it is gone.
    engine::Ref<ViewChangeToRegularMemeber> self(this);
    ApiManager::current().ChangeToRegularMemeber(
        id, pw, address,
        [self, id, address](std::string a_strReply) { OnReply(a_strReply, id, address, self); });
}

void ViewChangeToRegularMemeber::OnReply(const std::string& a_strReply, const std::string& a_strID,
                                         const std::string& a_strAddress,
                                         engine::Ref<ViewChangeToRegularMemeber> a_screen) {
    HKeyValueData reply = ReadReply(a_strReply);
    switch (ReplyCode(reply)) {
        case -2:
            return Alert("email_overlap");
        case -1:
            return Alert("id_overlap");
        case 1: {
            DataManager::SetEncryptedString("LAST_LOGIN_ID", a_strID);
            // The password kept is the reply's "pass" member, not the text typed into the field.
            DataManager::SetEncryptedString("LAST_LOGIN_PW", Member(reply, "pass"));
            Alert("join_success");
            // In memory only: the next sign-in reloads the user from the server.
            UserData& user = AppData::current().user;
            // Set before OnBtnBack below, so that whoever looks at the user when the screen closes
            // already finds the member.
            user.UserID = a_strID;
            user.Email = a_strAddress;
            user.Type = 0;
            if (ViewChangeToRegularMemeber* screen = a_screen.Get()) screen->OnBtnBack();
            return;
        }
        default:
            return AlertUnknownError(a_strReply);
    }
}

VESKO_COMPONENT(ViewChangeToRegularMemeber,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewChangeToRegularMemeber::ViewComponent)
                    .Method("OnInit", &ViewChangeToRegularMemeber::OnInit)
                    .Method("OnBtnAgree", &ViewChangeToRegularMemeber::OnBtnAgree)
                    .Method("OnBtnBack", &ViewChangeToRegularMemeber::OnBtnBack)
                    .Method("OnBtnEscape", &ViewChangeToRegularMemeber::OnBtnEscape));

}  // namespace vesko
