/*
 * Registers a new member from the typed form. OnBtnAgree tidies the input, stops at the first
 * check that fails and otherwise starts SignUpTask, which waits for the phone's locale before it
 * sends the request. The reply handler is static and gets its own copies of the ID and the bag, so
 * it can store the new sign-in and call "cbGoToMain" without the screen.
 */
#include "features/account/ViewSignUp.h"

#include <algorithm>
#include <utility>

#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/NativeManager.h"
#include "app/device/push/FirebaseManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/InputField.h"

namespace vesko {

namespace {

// Takes out every space and newline, inner ones too: " ab c\n" becomes "abc", while a tab stays.
// remove_if only moves the kept characters forward, and erase then cuts off the leftover tail.
std::string WithoutBlanks(std::string a_strText) {
    a_strText.erase(std::remove_if(a_strText.begin(), a_strText.end(),
                                   [](char a_c) { return a_c == ' ' || a_c == '\n'; }),
                    a_strText.end());
    return a_strText;
}

}  // namespace

std::string ViewSignUp::TermName(int a_nTerm) {
    return "Text/" + Language::LANGUAGE_PREFIX() + "_" + Locale::currentValid() + "_clause_" +
           std::to_string(a_nTerm);
}

void ViewSignUp::OnInit() {
    if (m_bInit) return;
    m_bInit = true;
    TakeBag();
    FirebaseManager::LogEvent("P_SignUp");
    InitDicObject();
    m_ifID.Reset(Field("InputField_ID"));
    m_ifPW.Reset(Field("InputField_PW"));
    m_ifPWCon.Reset(Field("InputField_ConfirmPW"));
    m_email.Init(*this);
    InitTerms(&ViewSignUp::TermName);
    Wire("BtnAgree", &ViewSignUp::OnBtnAgree);
    Wire("BtnBack", &ViewSignUp::OnBtnBack);
    ScrollAutoEnable();
    ScrollLayoutOptimize();
}

// The ID and the local part are written back without blanks, so the user sees the very text that
// is checked. The passwords are taken as typed, blanks included.
void ViewSignUp::OnBtnAgree() {
    engine::InputField* idField = m_ifID.Get();
    const std::string id = WithoutBlanks(idField ? idField->text() : "");
    if (idField) idField->SetText(id);
    m_email.SetLocalPart(WithoutBlanks(m_email.LocalPart()));
    const std::string address = m_email.Address();
    const std::string pw = m_ifPW ? m_ifPW->text() : "";
    const std::string confirm = m_ifPWCon ? m_ifPWCon->text() : "";
    if (!HString::IsIDString(id, 4, 15)) return Alert("not_match_id_patten");
    if (m_email.Domain().find('<') != std::string::npos || !HString::IsEmailString(address))
        return Alert("not_match_email_patten");
    if (!IsPasswordString(pw)) return Alert("not_match_pass_patten");
    if (pw != confirm) return Alert("not_match_pass");
    if (!AllTermsAgreed()) return Alert("not_agree_clause");
    // Asked for by the user: tried whatever a failed call before did to the offline switch.
    if (!HApiManager::TryOnlineForUser()) return Alert("COMMON_ERROR_ALERT_1000");
    // The ID is converted only after it has passed the check; SignUpTask then puts the converted
    // form into the field.
    StartFrameTask(SignUpTask(HString::ReplaceToIDString(id), pw, address));
}

// The strings are taken by value because the task pauses at co_await, and references to the
// caller's temporaries would no longer be valid when it goes on.
engine::FrameTask ViewSignUp::SignUpTask(std::string a_strID, std::string a_strPW, std::string a_strEmail) {
    const std::string country = co_await NativeManager::GetLocaleAsync();
    if (engine::InputField* idField = m_ifID.Get()) idField->SetText(a_strID);
    // The reply is handled even when the screen has gone meanwhile: the account exists then.
    ApiManager::current().SignUp(
        a_strID, std::move(a_strPW), std::move(a_strEmail), country, kPhoneNumber,
        [id = a_strID, params = Params](std::string a_strReply) { OnReply(a_strReply, id, params); });
}

void ViewSignUp::OnReply(const std::string& a_strReply, const std::string& a_strID, const HParams& a_params) {
    HKeyValueData reply = ReadReply(a_strReply);
    switch (ReplyCode(reply)) {
        case -2:
            return Alert("email_overlap");
        case -1:
            return Alert("id_overlap");
        case 1:
            // Both values are stored before the callback runs, since the sign-in it leads to
            // relies on them. The password kept is the reply's "pass", not the typed text.
            DataManager::SetEncryptedString("LAST_LOGIN_ID", a_strID);
            DataManager::SetEncryptedString("LAST_LOGIN_PW", Member(reply, "pass"));
            Alert("join_success");
            if (const auto* cb = a_params.TryGet<HRunnable::Func>("cbGoToMain"); cb && *cb) (*cb)();
            return;
        default:
            return AlertUnknownError(a_strReply);
    }
}

VESKO_COMPONENT(ViewSignUp, .Base<HDicObject>()
                                .Field("ViewComponent", &ViewSignUp::ViewComponent)
                                .Method("OnInit", &ViewSignUp::OnInit)
                                .Method("OnBtnAgree", &ViewSignUp::OnBtnAgree)
                                .Method("OnBtnBack", &ViewSignUp::OnBtnBack)
                                .Method("OnBtnEscape", &ViewSignUp::OnBtnEscape));

}  // namespace vesko
