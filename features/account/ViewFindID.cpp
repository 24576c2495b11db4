/*
 * Takes an e-mail address, checks its form and asks the server for the ID that belongs to it.
 * OnBtnOK sends the request and the static OnReply turns the reply code into an alert, putting the
 * ID into the translated text through FoundText.
 */
#include "features/account/ViewFindID.h"

#include "app/core/server/ApiManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Registry.h"

namespace vesko {

void ViewFindID::OnInit() {
    // A second call would wire both buttons again.
    if (m_bInit) return;
    m_bInit = true;
    TakeBag();
    InitDicObject();
    m_email.Init(*this);
    Wire("BtnOK", &ViewFindID::OnBtnOK);
    Wire("BtnBack", &ViewFindID::OnBtnBack);
}

void ViewFindID::OnBtnOK() {
    const std::string address = m_email.Address();
    if (m_email.Domain().find('<') != std::string::npos || !HString::IsEmailString(address))
        return Alert("not_match_email_patten");
    // Asked for by the user: tried whatever a failed call before did to the offline switch.
    if (!HApiManager::TryOnlineForUser()) return Alert("COMMON_ERROR_ALERT_1000");
    // The callback captures nothing, since OnReply is static and needs no screen: the result is
    // handled even if this one has closed.
    ApiManager::current().FindID(address, [](std::string a_strReply) { OnReply(a_strReply); });
}

void ViewFindID::OnReply(const std::string& a_strReply) {
    HKeyValueData reply = ReadReply(a_strReply);
    switch (ReplyCode(reply)) {
        case -1:
            return Alert("result_find_id_not_match");
        case 1:
            return AlertText(FoundText(Language::GetString("result_find_id_find"), Member(reply, "user_id")));
        default:
            return AlertUnknownError(a_strReply);
    }
}

// Works on its own copy of the text: "Your ID is [id]." with the ID "sample1" becomes "Your ID is
// sample1."
std::string ViewFindID::FoundText(std::string a_strText, const std::string& a_strID) {
    HString::ReplaceAll(a_strText, "[id]", a_strID);
    return a_strText;
}

VESKO_COMPONENT(ViewFindID, .Base<HDicObject>()
                                .Field("ViewComponent", &ViewFindID::ViewComponent)
                                .Method("OnInit", &ViewFindID::OnInit)
                                .Method("OnBtnOK", &ViewFindID::OnBtnOK)
                                .Method("OnBtnBack", &ViewFindID::OnBtnBack)
                                .Method("OnBtnEscape", &ViewFindID::OnBtnEscape));

}  // namespace vesko
