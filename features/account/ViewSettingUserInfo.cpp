/*
 * Shows the signed-in user's ID and e-mail address and sends a changed address or password to the
 * server. SetMode turns one form between viewing, editing the address and editing the password,
 * and OnBtnModifyConfirm reads that mode to pick the checks and the server call. The replies go to
 * static handlers that reach the screen only through an engine::Ref, so their alerts and the
 * update of the in-memory user do not depend on it still being open. A success returns to view
 * mode, while a refusal leaves the mode and the typed text for another try.
 */
#include "features/account/ViewSettingUserInfo.h"

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"

namespace vesko {

// The flag makes a second call return before anything is wired again; a copied screen starts with
// it false, because the copy constructor hands only the base along. The field references and
// m_email have to be set before SetMode(kView) at the end, which fills and locks them.
void ViewSettingUserInfo::OnInit() {
    if (m_bInit) return;
    m_bInit = true;
    TakeBag();
    InitDicObject();
    m_ifID.Reset(Field("InputField_ID"));
    m_ifPW.Reset(Field("InputField_PW"));
    m_ifNewPW.Reset(Field("InputField_New_PW"));
    m_ifNewPWCon.Reset(Field("InputField_New_PW_Confirm"));
    m_email.Init(*this);
    Wire("BtnModifyEmail", &ViewSettingUserInfo::OnBtnModifyEmail);
    Wire("BtnModifyPW", &ViewSettingUserInfo::OnBtnModifyPW);
    Wire("BtnModifyCancel", &ViewSettingUserInfo::OnBtnModifyCancel);
    Wire("BtnModifyConfirm", &ViewSettingUserInfo::OnBtnModifyConfirm);
    Wire("BtnBack", &ViewSettingUserInfo::OnBtnBack);
    Wire("BtnChangeToMember", &ViewSettingUserInfo::OnBtnChangeToMember);
    ScrollAutoEnable();
    SetMode(kView);
}

std::pair<std::string, std::string> ViewSettingUserInfo::SplitAddress(const std::string& a_strAddress) {
    const size_t at = a_strAddress.find('@');
    if (at == std::string::npos) return {a_strAddress, ""};
    return {a_strAddress.substr(0, at), a_strAddress.substr(at + 1)};
}

// A name with no mark behind it is skipped, so SetMode can go through its lines without checking
// each one.
void ViewSettingUserInfo::ShowMark(const char* a_szMark, bool a_bShow) {
    if (HDicMark* mark = DicMarks[a_szMark]) mark->object().SetActive(a_bShow);
}

void ViewSettingUserInfo::ShowButton(const char* a_szButton, bool a_bShow) {
    if (engine::Button* button = Buttons[a_szButton]) button->object().SetActive(a_bShow);
}

// A field that is gone reads as empty text. For the current password this means OnBtnModifyConfirm
// stops at its first alert and sends nothing.
std::string ViewSettingUserInfo::FieldText(const engine::Ref<engine::InputField>& a_field) const {
    const engine::InputField* field = a_field.Get();
    return field ? field->text() : std::string();
}

// The buttons are worked out anew on each call, but the fields and lines are changed only by the
// case of the new mode. The two editing cases just open things and kView is the one that closes
// them, so going from one editing mode to the other has to pass through kView. Hiding both modify
// buttons while editing keeps to that.
void ViewSettingUserInfo::SetMode(int a_nMode) {
    m_nMode = a_nMode;
    engine::InputField* email = Field("InputField_Email");
    engine::Button* domain = Buttons["BtnEmailCompany"];
    const bool editing = a_nMode != kView;
    // A guest has no address or password to change: the screen offers becoming a member instead. Before a
    // sign-in there is no account to change at all.
    const bool signedIn = AppData::current().user.UserNo != 0;
    // Type 0 counts as a member and any other value as a guest. In view mode UserNo 7 with Type 0
    // shows both modify buttons, UserNo 7 with Type 1 shows only BtnChangeToMember, and UserNo 0
    // shows none of the three.
    const bool guest = AppData::current().user.Type != 0;
    ShowButton("BtnModifyEmail", !editing && signedIn && !guest);
    ShowButton("BtnModifyPW", !editing && signedIn && !guest);
    ShowButton("BtnModifyCancel", editing);
    ShowButton("BtnModifyConfirm", editing);
    ShowButton("BtnChangeToMember", !editing && signedIn && guest);
    switch (a_nMode) {
        case kView: {
            if (engine::InputField* id = m_ifID.Get()) id->SetInteractable(false);
            if (email) email->SetInteractable(false);
            if (domain) domain->SetInteractable(false);
            const UserData& user = AppData::current().user;
            // A guest's ID is an internal name, never one the user chose.
            if (engine::InputField* id = m_ifID.Get())
                id->SetText(user.Type == 0 ? user.UserID : Language::GetString("account_guest_id"));
            ShowMark("Line02", user.Type == 0 && signedIn);
            // Filling the address from the stored user drops whatever was typed before a cancel.
            if (user.Type == 0) {
                const auto [local, host] = SplitAddress(user.Email);
                m_email.SetLocalPart(local);
                m_email.SetDomain(host);
            }
            for (const char* line : {"Line03", "Line04", "Line05"}) ShowMark(line, false);
            // Emptied so that no typed password stays for the next edit: each change asks for the
            // current one again.
            for (engine::InputField* field : {m_ifPW.Get(), m_ifNewPW.Get(), m_ifNewPWCon.Get()})
                if (field) field->SetText("");
            break;
        }
        case kEmail:
            // Only the address parts are unlocked. The ID stays locked in every mode, as no case
            // makes it interactable again.
            if (email) email->SetInteractable(true);
            if (domain) domain->SetInteractable(true);
            ShowMark("Line02", true);
            ShowMark("Line03", true);
            break;
        case kPassword:
            for (const char* line : {"Line03", "Line04", "Line05"}) ShowMark(line, true);
            break;
        default:
            break;
    }
}

void ViewSettingUserInfo::OnBtnChangeToMember() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewChangeToRegularMemeber");
}

// Both changes need the current password, so an empty one is refused here without asking the
// server. In view mode neither branch applies and nothing is sent.
void ViewSettingUserInfo::OnBtnModifyConfirm() {
    const std::string current = FieldText(m_ifPW);
    if (current.empty()) return Alert("not_match_cur_pass");
    // The reply callbacks hold this reference instead of the bare pointer, because the screen may
    // close before the server answers; the handlers test Get() before using it.
    engine::Ref<ViewSettingUserInfo> self(this);
    if (m_nMode == kPassword) {
        const std::string fresh = FieldText(m_ifNewPW);
        // Compared before the pattern check, so two differing entries are reported as a mismatch
        // even when both also break the pattern.
        if (fresh != FieldText(m_ifNewPWCon)) return Alert("not_match_new_pass");
        if (!IsPasswordString(fresh)) return Alert("not_match_pass_patten");
        ApiManager::current().ChangePW(current, fresh,
                                       [self](std::string a_strReply) { OnChangePWReply(a_strReply, self); });
    } else if (m_nMode == kEmail) {
        const std::string address = m_email.Address();
        // A domain text holding '<' is refused whatever IsEmailString says of the whole address.
        if (m_email.Domain().find('<') != std::string::npos || !HString::IsEmailString(address))
            return Alert("not_match_email_patten");
        // The address is copied into the callback, so the handler stores the one that was sent and
        // not what the field holds when the reply comes.
        ApiManager::current().ChangeEmail(current, address, [self, address](std::string a_strReply) {
            OnChangeEmailReply(a_strReply, address, self);
        });
    }
}

void ViewSettingUserInfo::OnChangePWReply(const std::string& a_strReply,
                                          engine::Ref<ViewSettingUserInfo> a_screen) {
    HKeyValueData reply = ReadReply(a_strReply);
    switch (ReplyCode(reply)) {
        case -1:
            return Alert("not_match_cur_pass");
        case 1:
            // The stored sign-in stays as it was: its token still signs in.
            Alert("success_change_pass");
            if (ViewSettingUserInfo* screen = a_screen.Get()) screen->SetMode(kView);
            return;
        default:
            return;
    }
}

void ViewSettingUserInfo::OnChangeEmailReply(const std::string& a_strReply, const std::string& a_strAddress,
                                             engine::Ref<ViewSettingUserInfo> a_screen) {
    HKeyValueData reply = ReadReply(a_strReply);
    switch (ReplyCode(reply)) {
        case -2:
            return Alert("email_overlap");
        case -1:
            return Alert("not_match_pass");
        case 1:
            // In memory only: the next sign-in reloads the user from the server.
            AppData::current().user.Email = a_strAddress;
            Alert("success_change_email");
            // Has to follow the storing of the new address: view mode refills the fields from
            // AppData, and the other order would show the old address again.
            if (ViewSettingUserInfo* screen = a_screen.Get()) screen->SetMode(kView);
            return;
        default:
            return;
    }
}

VESKO_COMPONENT(ViewSettingUserInfo,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewSettingUserInfo::ViewComponent)
                    .Method("OnInit", &ViewSettingUserInfo::OnInit)
                    .Method("OnBtnModifyEmail", &ViewSettingUserInfo::OnBtnModifyEmail)
                    .Method("OnBtnModifyPW", &ViewSettingUserInfo::OnBtnModifyPW)
                    .Method("OnBtnModifyCancel", &ViewSettingUserInfo::OnBtnModifyCancel)
                    .Method("OnBtnModifyConfirm", &ViewSettingUserInfo::OnBtnModifyConfirm)
                    .Method("OnBtnBack", &ViewSettingUserInfo::OnBtnBack)
                    .Method("OnBtnEscape", &ViewSettingUserInfo::OnBtnEscape));

}  // namespace vesko
