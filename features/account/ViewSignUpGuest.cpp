/*
 * Creates a guest sign-in once the terms are agreed, by one of two routes. With a connection,
 * SignUpTask asks the server for a guest and OnReply stores the ID and password it returns;
 * without one, OnBtnAgree stores the local guest ID itself. Both routes call GoToMain last, when
 * the sign-in is already stored.
 */
#include "features/account/ViewSignUpGuest.h"

#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/NativeManager.h"
#include "app/device/push/FirebaseManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace {

// A bag without the callback, or with an empty one, is passed over, so the sign-in stays stored
// and no screen change is started from here.
void GoToMain(const HParams& a_params) {
    if (const auto* cb = a_params.TryGet<HRunnable::Func>("cbGoToMain"); cb && *cb) (*cb)();
}

}  // namespace

std::string ViewSignUpGuest::TermName(int a_nTerm) {
    return "Text/" + Language::LANGUAGE_PREFIX() + "_clause_" + std::to_string(a_nTerm);
}

void ViewSignUpGuest::OnInit() {
    if (m_bInit) return;
    m_bInit = true;
    TakeBag();
    FirebaseManager::LogEvent("P_Guest");
    InitDicObject();
    InitTerms(&ViewSignUpGuest::TermName);
    Wire("BtnAgree", &ViewSignUpGuest::OnBtnAgree);
    Wire("BtnBack", &ViewSignUpGuest::OnBtnBack);
    ScrollAutoEnable();
    ScrollLayoutOptimize();
}

// The offline route ends within this call, as there is no reply to wait for. It stores no
// password: ViewStart::ShouldTryAutoLogin accepts the local guest ID without one.
void ViewSignUpGuest::OnBtnAgree() {
    if (!AllTermsAgreed()) return Alert("not_agree_clause");
    if (!HUtil::IsConnectedInternet()) {
        DataManager::SetEncryptedString("LAST_LOGIN_ID", ApiManager::kLocalGuestID);
        // The diary file of user -1 is forgotten, so this guest starts with an empty one.
        DataManager::DeleteKey("-1");
        DataManager::SetString("NON_REGISTED_GUEST_CREATE_TIME", HString::ToDateTimeToA(HTime::Now()));
        GoToMain(Params);
        return;
    }
    StartFrameTask(SignUpTask());
}

engine::FrameTask ViewSignUpGuest::SignUpTask() {
    const std::string country = co_await NativeManager::GetLocaleAsync();
    // The bag is copied into the callback, so "cbGoToMain" can still be reached when the reply
    // comes after the screen has closed.
    ApiManager::current().SignUpGuest(
        country, kPhoneNumber, [params = Params](std::string a_strReply) { OnReply(a_strReply, params); });
}

void ViewSignUpGuest::OnReply(const std::string& a_strReply, const HParams& a_params) {
    HKeyValueData reply = ReadReply(a_strReply);
    switch (ReplyCode(reply)) {
        case -2:
            return Alert("email_overlap");
        case -1:
            return Alert("id_overlap");
        case 1:
            // ID and password come from the same reply and are stored together, because the
            // automatic sign-in in ViewStart wants both for a server guest.
            DataManager::SetEncryptedString("LAST_LOGIN_ID", Member(reply, "guest_id"));
            DataManager::SetEncryptedString("LAST_LOGIN_PW", Member(reply, "guest_pw"));
            GoToMain(a_params);
            return;
        default:
            return AlertUnknownError(a_strReply);
    }
}

VESKO_COMPONENT(ViewSignUpGuest, .Base<HDicObject>()
                                     .Field("ViewComponent", &ViewSignUpGuest::ViewComponent)
                                     .Method("OnInit", &ViewSignUpGuest::OnInit)
                                     .Method("OnBtnAgree", &ViewSignUpGuest::OnBtnAgree)
                                     .Method("OnBtnBack", &ViewSignUpGuest::OnBtnBack)
                                     .Method("OnBtnEscape", &ViewSignUpGuest::OnBtnEscape));

}  // namespace vesko
