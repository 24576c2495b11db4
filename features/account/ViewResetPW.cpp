/*
 * Sends an ID and e-mail address to the server to have a password reset, and tells the user the
 * outcome. OnBtnOK checks the input locally, then the connection, and only then sends the request;
 * OnReply turns the reply code into an alert. The address travels with the callback, so the reply
 * needs nothing from the screen.
 */
#include "features/account/ViewResetPW.h"

#include "app/core/server/ApiManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/InputField.h"

namespace vesko {

void ViewResetPW::OnInit() {
    if (m_bInit) return;
    m_bInit = true;
    TakeBag();
    InitDicObject();
    m_ifID.Reset(Field("InputField_ID"));
    m_email.Init(*this);
    Wire("BtnOK", &ViewResetPW::OnBtnOK);
    Wire("BtnBack", &ViewResetPW::OnBtnBack);
}

void ViewResetPW::OnBtnOK() {
    const std::string address = m_email.Address();
    // The first failing check ends the attempt, so the user sees one alert at a time, the one
    // about the ID before the one about the address.
    const std::string id = m_ifID ? m_ifID->text() : "";
    // The server decides about the characters.
    if (!LengthWithin(id, 4, 15)) return Alert("not_match_id_patten");
    // A '<' in the domain part is refused on its own, whatever IsEmailString says about the whole
    // address.
    if (m_email.Domain().find('<') != std::string::npos || !HString::IsEmailString(address))
        return Alert("not_match_email_patten");
    // Asked for by the user: tried whatever a failed call before did to the offline switch.
    if (!HApiManager::TryOnlineForUser()) return Alert("COMMON_ERROR_ALERT_1000");
    if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", 10.0f);
    // The callback holds a copy of the address and not the view: the alert names the address that
    // was sent, even if the field was edited or the screen closed meanwhile.
    ApiManager::current().ResetPW(id, address,
                                  [address](std::string a_strReply) { OnReply(a_strReply, address); });
}

void ViewResetPW::OnReply(const std::string& a_strReply, const std::string& a_strAddress) {
    // The loading popup goes first, so it is gone in each of the cases below.
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
    HKeyValueData reply = ReadReply(a_strReply);
    switch (ReplyCode(reply)) {
        case -2:
            return Alert("fail_sand_email");
        case -1:
            return Alert("not_serch_acount_id_email");
        case 1:
            return AlertText(SentText(Language::GetString("success_reset_pass"), a_strAddress));
        default:
            // Any code other than -2, -1 and 1 ends here, with the raw reply passed on.
            return AlertUnknownError(a_strReply);
    }
}

std::string ViewResetPW::SentText(std::string a_strText, const std::string& a_strAddress) {
    // Each "[email]" in the translated text is replaced; a text without it is returned unchanged.
    HString::ReplaceAll(a_strText, "[email]", a_strAddress);
    return a_strText;
}

VESKO_COMPONENT(ViewResetPW, .Base<HDicObject>()
                                 .Field("ViewComponent", &ViewResetPW::ViewComponent)
                                 .Method("OnInit", &ViewResetPW::OnInit)
                                 .Method("OnBtnOK", &ViewResetPW::OnBtnOK)
                                 .Method("OnBtnBack", &ViewResetPW::OnBtnBack)
                                 .Method("OnBtnEscape", &ViewResetPW::OnBtnEscape));

}  // namespace vesko
