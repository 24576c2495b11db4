/*
 * Carries out sign-in, sign-up and the two password requests over the older protocol, for screens
 * and popups built on these bases. Each request checks its input, shows the loading popup, awaits
 * the server, hides the popup and only then checks whether its own screen still exists. The reply
 * is read through OlderReply, and the result is an int: 1 for success, negative codes for refused
 * input, otherwise mostly the server's "rc". A successful Login also fills the shared user model
 * and the saved sign-in settings.
 */
#include "features/account/OlderAccountBases.h"

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "features/account/LoginReply.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/Utf8.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace vesko {

using engine::Ref;

namespace {

// Requests can run silently: with a_bShow false only the returned code tells the caller what
// happened. Without a current navigation the alert is dropped.
void Alert(bool a_bShow, const char* a_szKey) {
    if (!a_bShow) return;
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Language::GetString(a_szKey), {}, "", Language::GetString("BTN_OK"));
}

// Needs a matching HideLoading on the way out. The requests call it directly after the server's
// answer, before the first check that can return.
void ShowLoading() {
    if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", 10);
}

void HideLoading() {
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
}

// Counts code points and not bytes, so the length limits treat a Korean syllable of three bytes as
// one character. Decode moves pos past each character it reads; the loop moves it by hand only
// when decoding fails, which keeps it from standing still.
size_t Characters(const std::string& a_strText) {
    size_t count = 0;
    for (size_t pos = 0; pos < a_strText.size(); ++count)
        if (!utf8::Decode(a_strText, pos)) ++pos;  // a stray byte counts as one character
    return count;
}

// 6 to 15 characters with an ASCII digit and an ASCII letter.
bool IsOlderPassword(const std::string& a_strPW) {
    const size_t length = Characters(a_strPW);
    return length >= 6 && length <= 15 && HString::ISContainNumberChar(a_strPW) &&
           HString::ISContainAlphabetChar(a_strPW);
}

// The reply as the older protocol gives it: a JSON object with "rc" and, on success, "data".
struct OlderReply {
    // Stays 0 when the reply has no "rc" or cannot be read, so 0 stands for an unusable answer.
    int rc = 0;
    HKeyValueData tree;

    explicit OlderReply(const std::string& a_strReply)
        : tree(HKeyValueData::FromJsonString(LoginReply::Unwrapped(a_strReply))) {
        if (const HKeyValueDataNode* code = tree.FindChild("rc")) rc = HString::ToAtoi(code->Value(), 0);
    }
    // The node belongs to the tree of this reply, so the pointer must not be kept longer than the
    // reply.
    HKeyValueDataNode* Data(const char* a_szKey) const {
        HKeyValueDataNode* data = tree.FindChild("data");
        return data ? data->FindChild(a_szKey) : nullptr;
    }
    // The user record of "data"."UserInfo" as JSON text; none when the reply carries none.
    std::optional<std::string> UserInfo() const {
        // The record is accepted in two forms: a nested object, which is turned back into JSON
        // text, or a string that is passed on as it stands. An empty value counts as no record.
        HKeyValueDataNode* info = Data("UserInfo");
        if (!info) return std::nullopt;
        if (info->Count() > 0) return info->ToJsonString();
        if (info->Value().empty()) return std::nullopt;
        return info->Value();
    }
};

// A missing mark or a missing toggle reads as off.
bool AutoLoginToggle(HDicObject& a_screen) {
    a_screen.InitDicObject();
    HDicMark* mark = a_screen.DicMarks["BtnAutoLogin"];
    const ToggleButton* toggle = mark ? mark->object().GetComponent<ToggleButton>() : nullptr;
    return toggle && toggle->On();
}

}  // namespace

// Returns 1 on success, -10 or -11 for an empty ID or password, -99 when the screen is gone, 0 for
// an unusable answer, and otherwise the server's "rc". The texts are taken by value because the
// coroutine still needs them after its waits, when the caller's strings may no longer exist.
engine::Task<int> ViewSigninBase::Login(std::string a_strID, std::string a_strPW, bool a_bShowAlert) {
    if (a_strID.empty()) {
        Alert(a_bShowAlert, "INPUT_ID");
        co_return -10;
    }
    if (a_strPW.empty()) {
        Alert(a_bShowAlert, "INPUT_PW");
        co_return -11;
    }
    // Taken before the first wait; after a wait the screen may be used only through this handle.
    Ref<ViewSigninBase> self(this);
    ShowLoading();
    const std::string device = co_await DataManager::GetDeviceInfoAsync();
    HKeyValueData data;
    data.SetChild("uid", a_strID);
    data.SetChild("upw", a_strPW);
    data.SetChild("dif", device);
    const std::string text = co_await ApiManager::current().CallOlderFunctionAsync("Login", data);
    // The popup is the navigation's: it goes whatever became of the screen.
    HideLoading();
    // When the screen has gone nothing is stored, even if the server accepted the sign-in.
    ViewSigninBase* s = self.Get();
    if (!s) co_return -99;
    OlderReply reply(text);
    const std::optional<std::string> user = reply.UserInfo();
    // A success without the user's record cannot sign anybody in.
    if (reply.rc != 1 || !user) {
        Alert(a_bShowAlert, "LOGIN_ERROR_01");
        // A 1 without a user record is turned into 0, so a caller that sees 1 can rely on the user
        // model having been filled.
        co_return reply.rc == 1 ? 0 : reply.rc;
    }
    AppData& model = AppData::current();
    // Must come before the settings below, because the saved login type is read from the freshly
    // loaded user.
    model.user.FromDataString(*user);
    // A missing, zero or negative number keeps the device number already stored.
    if (HKeyValueDataNode* deviceNo = reply.Data("DeviceNo"); deviceNo && deviceNo->ValueInt() > 0)
        DataManager::SetDeviceNo(deviceNo->ValueInt());
    // The toggle is read after the answer, so a change made during the wait still counts. The
    // screen must therefore still exist here.
    DataManager::SetBool("AUTO_LOGIN", AutoLoginToggle(*s));
    DataManager::SetInt("LAST_LOGIN_TYPE", model.user.Type);
    DataManager::SetEncryptedString("LAST_LOGIN_ID", a_strID);
    DataManager::SetEncryptedString("LAST_LOGIN_PW", a_strPW);
    co_return 1;
}

// The checks run in a fixed order and the first failure decides the alert and the code: -10 ID,
// -11 e-mail, -12 password, -13 confirmation, -1000 no connection. In these cases nothing is sent.
engine::Task<int> ViewSignupBase::SignUp(std::string a_strEmail, std::string a_strID, std::string a_strPW,
                                         std::string a_strPWCon, int a_nUserType, bool a_bShowAlert) {
    const size_t idLength = Characters(a_strID);
    // Both limits are allowed: IDs of 4 and of 15 characters pass, 3 and 16 do not.
    if (idLength < 4 || idLength > 15 || HString::IsContainSpecialChar(a_strID)) {
        Alert(a_bShowAlert, "SIGNUP_ERROR_01");
        co_return -10;
    }
    if (!HString::IsEmailString(a_strEmail)) {
        Alert(a_bShowAlert, "SIGNUP_ERROR_02");
        co_return -11;
    }
    if (!IsOlderPassword(a_strPW)) {
        Alert(a_bShowAlert, "SIGNUP_ERROR_03");
        co_return -12;
    }
    if (a_strPW != a_strPWCon) {
        Alert(a_bShowAlert, "SIGNUP_ERROR_04");
        co_return -13;
    }
    // Tested after the input, so a wrong entry is reported even when the phone is offline.
    if (!HUtil::IsConnectedInternet()) {
        Alert(a_bShowAlert, "COMMON_ERROR_ALERT_1000");
        co_return -1000;
    }
    Ref<ViewSignupBase> self(this);
    ShowLoading();
    HKeyValueData data;
    data.SetChild("uid", a_strID);
    data.SetChild("upw", a_strPW);
    data.SetChild("utp", std::to_string(a_nUserType));
    data.SetChild("eml", a_strEmail);
    const std::string text = co_await ApiManager::current().CallOlderFunctionAsync("SignUp", data);
    HideLoading();
    if (!self.Get()) co_return -99;
    const OlderReply reply(text);
    if (reply.rc == -1) {
        Alert(a_bShowAlert, "SIGNUP_ERROR_11");
        co_return -1;
    }
    if (reply.rc == 1) {
        // Only the ID and the password are saved. The user model is left alone, so the account
        // still has to be signed in through Login.
        DataManager::SetEncryptedString("LAST_LOGIN_ID", a_strID);
        DataManager::SetEncryptedString("LAST_LOGIN_PW", a_strPW);
        Alert(a_bShowAlert, "SIGNUP_MSG_01");
        co_return 1;
    }
    Alert(a_bShowAlert, "COMMON_ERROR_ALERT_ERROR");
    // A reply that could not be read ends here with 0, as does one whose "rc" is 0.
    co_return reply.rc;
}

// Only the form of the e-mail is checked here; the ID is sent as typed. The server's code is
// returned unchanged, and the switch merely picks the alert for it.
engine::Task<int> PopupResetPWBase::ResetPW(std::string a_strID, std::string a_strEmail, bool a_bShowAlert) {
    if (!HString::IsEmailString(a_strEmail)) {
        Alert(a_bShowAlert, "SIGNUP_ERROR_02");
        co_return -10;
    }
    Ref<PopupResetPWBase> self(this);
    ShowLoading();
    HKeyValueData data;
    data.SetChild("uid", a_strID);
    data.SetChild("eml", a_strEmail);
    const std::string text = co_await ApiManager::current().CallOlderFunctionAsync("ResetPW", data);
    HideLoading();
    if (!self.Get()) co_return -99;
    const OlderReply reply(text);
    switch (reply.rc) {
        case -2:
            Alert(a_bShowAlert, "RESETPW_ERROR_02");
            break;
        case -1:
            Alert(a_bShowAlert, "RESETPW_ERROR_01");
            break;
        case 1:
            Alert(a_bShowAlert, "RESETPW_MSG_01");
            break;
        // Also reached with 0, the value of a reply that could not be read.
        default:
            Alert(a_bShowAlert, "RESETPW_ERROR_03");
            break;
    }
    co_return reply.rc;
}

// The current password only has to be non-empty, since the server compares it. The length and
// character rules apply to the new one, and its confirmation is compared after them.
engine::Task<int> PopupChangePWBase::ChangePW(std::string a_strUserID, std::string a_strPW,
                                              std::string a_strNewPW, std::string a_strNewPWCon,
                                              bool a_bShowAlert) {
    if (a_strPW.empty()) {
        Alert(a_bShowAlert, "SIGNUP_ERROR_05");
        co_return -10;
    }
    if (!IsOlderPassword(a_strNewPW)) {
        Alert(a_bShowAlert, "SIGNUP_ERROR_03");
        co_return -11;
    }
    if (a_strNewPW != a_strNewPWCon) {
        Alert(a_bShowAlert, "SIGNUP_ERROR_04");
        co_return -12;
    }
    Ref<PopupChangePWBase> self(this);
    ShowLoading();
    HKeyValueData data;
    data.SetChild("uid", a_strUserID);
    data.SetChild("upw", a_strPW);
    data.SetChild("npw", a_strNewPW);
    const std::string text = co_await ApiManager::current().CallOlderFunctionAsync("ChangePW", data);
    HideLoading();
    if (!self.Get()) co_return -99;
    const OlderReply reply(text);
    const std::optional<std::string> user = reply.UserInfo();
    // A success without the user's record is an answer that cannot be used.
    const int code = reply.rc == 1 && !user ? 0 : reply.rc;
    if (!a_bShowAlert) co_return code;
    if (code == -1) {
        Alert(true, "CHANGEPW_ERROR_01");
    } else if (code == 1) {
        // The record is present here, because a success without one was turned into 0 above. The
        // saved password is replaced too, so that it matches the changed account.
        AppData::current().user.FromDataString(*user);
        DataManager::SetEncryptedString("LAST_LOGIN_PW", a_strNewPW);
        Alert(true, "CHANGEPW_MSG_01");
    } else {
        Alert(true, "COMMON_ERROR_ALERT_ERROR");
    }
    co_return code;
}

void ViewSpecialManage::OnInit() {
    TakeBag();
    InitDicObject();
    // Points at the shared model, which this screen does not own.
    m_appData = &AppData::current();
}

// Does nothing when there is no navigation or the view has already gone; the result is false in
// either case.
bool ViewSpecialManage::OnBtnEscape() {
    if (Navigation* nav = Navigation::current(); nav && ViewComponent.Get())
        nav->PopView(ViewComponent.Get(), true);
    return false;
}

VESKO_COMPONENT(ViewSigninBase, .Base<HDicObject>());
VESKO_COMPONENT(ViewSignupBase, .Base<HDicObject>());
VESKO_COMPONENT(PopupResetPWBase, .Base<HDicObject>());
VESKO_COMPONENT(PopupChangePWBase, .Base<HDicObject>());
// The quoted names are separate from the C++ names, so renaming a member does not change the name
// it is registered under.
VESKO_COMPONENT(ViewSpecialManage, .Base<HDicObject>()
                                       .Field("ViewComponent", &ViewSpecialManage::ViewComponent)
                                       .Method("OnBtnEscape", &ViewSpecialManage::OnBtnEscape)
                                       .Method("OnBtnBack", &ViewSpecialManage::OnBtnBack));

}  // namespace vesko
