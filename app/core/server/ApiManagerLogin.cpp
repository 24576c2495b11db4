#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/AppHooks.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

ApiManager::SignInStep& signInStep() {
    static ApiManager::SignInStep s;
    return s;
}

constexpr const char* kLastLoginID = "LAST_LOGIN_ID";
constexpr const char* kLastLoginPW = "LAST_LOGIN_PW";
constexpr const char* kLatestResponseLogin = "LATEST_RESPONSE_LOGIN";
constexpr const char* kGuestCreateTime = "NON_REGISTED_GUEST_CREATE_TIME";
constexpr const char* kGuestPhone = "000-0000-0000";

DBFever& OpenDiary(int32_t a_nUserNo) {
    std::shared_ptr<DBFever>& db = AppData::current().dbFever;
    if (!db) db = std::make_shared<DBFever>();
    db->Init(a_nUserNo);
    return *db;
}

// The "data"."user" object of a login reply as JSON; none when the reply carries no user object, or one
// whose "_id" is no server user number: the number keys the diary file and the session fields, so such a
// reply signs nobody in.
std::optional<std::string> UserJson(HKeyValueData& a_reply) {
    HKeyValueDataNode* data = a_reply.ToKeyValueDataNode()->FindChild("data");
    HKeyValueDataNode* user = data ? data->FindChild("user") : nullptr;
    if (!user || user->Count() == 0) return std::nullopt;
    if (!UserData::ServerUserNoOf(user)) {
        engine::Log::Error("ApiManager: a login reply's user carries no positive user number");
        return std::nullopt;
    }
    return user->ToJsonString();
}

int32_t DeviceNoOf(HKeyValueData& a_reply) {
    HKeyValueDataNode* data = a_reply.ToKeyValueDataNode()->FindChild("data");
    HKeyValueDataNode* deviceNo = data ? data->FindChild("DeviceNo") : nullptr;
    return deviceNo ? HString::ToAtoi(deviceNo->Value(), 0) : 0;
}

std::string MemberText(HKeyValueData& a_tree, const char* a_szKey) {
    HKeyValueDataNode* node = a_tree.ToKeyValueDataNode()->FindChild(a_szKey);
    return node ? node->Value() : std::string();
}

bool IsNullText(std::string a_strText) {
    std::transform(a_strText.begin(), a_strText.end(), a_strText.begin(),
                   [](unsigned char a_c) { return static_cast<char>(std::tolower(a_c)); });
    return a_strText == "null";
}

void Answer(const ApiManager::StringCallback& a_cb, std::string a_strText) {
    if (a_cb) a_cb(std::move(a_strText));
}

void ShowLoading() {
    if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", 10.0f);
}

void HideLoading() {
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
}

// Moves the local guest's diary file to the new account's path under the diary's lock, so that no statement
// runs mid-move. False (logged) when there is no open file, the target exists or the rename fails; the
// diary is then left open where it was.
bool MoveGuestDiary(DBFever& a_db, int32_t a_nNewUserNo) {
    const std::string from = a_db.GetDBPath();
    const std::string to = a_db.GetDBPath(a_nNewUserNo);
    if (from.empty() || to.empty()) {
        engine::Log::Error(
            "ApiManager: the local guest's diary is not open; it cannot move to the new account");
        return false;
    }
    bool moved = false;
    std::string failure;
    a_db.RunLocked([&] {
        std::error_code error;
        if (std::filesystem::exists(to, error) || error) {
            failure = "the new account's diary file exists already";
            return;
        }
        a_db.CloseDB();
        std::filesystem::rename(from, to, error);
        if (error) {
            failure = error.message();
            return;
        }
        moved = true;
    });
    if (!moved) {
        engine::Log::Error("ApiManager: the local guest's diary was not moved to the new account: " +
                           failure);
        // A close before a failed rename leaves the file where it was; open it again.
        if (!std::filesystem::exists(to)) a_db.Init(-1);
    }
    return moved;
}

// Moves the diary of the new account back to the local guest's path and opens it there.
void MoveDiaryBack(DBFever& a_db, int32_t a_nNewUserNo) {
    const std::string from = a_db.GetDBPath(a_nNewUserNo);
    const std::string to = a_db.GetDBPath(-1);
    a_db.RunLocked([&] {
        std::error_code error;
        a_db.CloseDB();
        if (!std::filesystem::exists(to, error)) std::filesystem::rename(from, to, error);
        if (error) engine::Log::Error("ApiManager: the diary could not move back: " + error.message());
    });
    a_db.Init(-1);
}

}  // namespace

void ApiManager::SetSignInStep(SignInStep a_step) { signInStep() = std::move(a_step); }

// ---- Login ----

void ApiManager::Login(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted,
                       StringCallback a_cb) {
    if (a_strID.empty() || a_strPW.empty()) {
        Answer(a_cb, "");
        return;
    }
    engine::Spawn(LoginAsync(std::move(a_strID), std::move(a_strPW), a_bIsPassEncrypted, std::move(a_cb)));
}

engine::Task<void> ApiManager::LoginAsync(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted,
                                          StringCallback a_cb) {
    const int32_t userNoAtStart = AppData::current().user.UserNo;
    Dictionary fields{
        {"f", "Login_V2"}, {"user_id", a_strID}, {a_bIsPassEncrypted ? "pass_encrypted" : "pass", a_strPW}};
    fields.emplace_back("dif", co_await DataManager::GetDeviceInfoAsync());
    AddCommonFields(fields);
    CallServer(std::move(fields),
               [id = std::move(a_strID), userNoAtStart, cb = std::move(a_cb)](std::string a_strReply) {
                   engine::Spawn(OnLoginResponseAsync(id, userNoAtStart, std::move(a_strReply), cb));
               });
}

engine::Task<void> ApiManager::OnLoginResponseAsync(std::string a_strID, int32_t a_nUserNoAtStart,
                                                    std::string a_strReply, StringCallback a_cb) {
    AppData& appData = AppData::current();
    // Another sign-in came first (the watchdog's offline login): the reply still updates the user, but its
    // caller has been answered. A guest that became a server guest is the same user, and still waits.
    if (appData.user.UserNo > 0 && appData.user.UserNo != a_nUserNoAtStart) a_cb = nullptr;
    // No reply at all is a failed sign-in too: the caller hears of it.
    if (a_strReply.empty()) {
        Answer(a_cb, "");
        co_return;
    }
    const std::string json = HString::ParsingXml(a_strReply, "response").Str();
    HKeyValueData reply = HKeyValueData::FromJsonString(json);
    const int rc = HString::ToAtoi(MemberText(reply, "rc"), 0);
    if (rc == -1) {
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(Language::GetString("not_match_id_pass"), {}, "",
                                Language::GetString("BTN_OK"));
    } else if (rc == 1) {
        const std::optional<std::string> userJson = UserJson(reply);
        if (!userJson) {
            // Malformed: nothing is loaded or stored, and the caller hears of a failure, not of a sign-in.
            engine::Log::Error(
                "ApiManager: a login reply with rc 1 carries no usable user; nobody is signed in");
            Answer(a_cb, "");
            co_return;
        } else {
            appData.user.FromDataString(*userJson);
            DBFever& db = OpenDiary(appData.user.UserNo);
            DataManager::SetBool("MARKETING_AGREE_YN", MemberText(appData.user, "agree_ad_yn") == "Y");
            const std::string agreeDate = MemberText(appData.user, "agree_ad_date");
            if (!agreeDate.empty() && !IsNullText(agreeDate))
                co_await db.SetStringAync("MARKETING_AGREE_DATE", agreeDate);
            if (const int32_t deviceNo = DeviceNoOf(reply); deviceNo > 0) DataManager::SetDeviceNo(deviceNo);
            if (const ApiManager::SignInStep step = signInStep()) co_await step();
            DataManager::SetEncryptedString(kLastLoginID, a_strID);
            DataManager::SetEncryptedString(kLastLoginPW, MemberText(appData.user, "pass"));
            DataManager::SetInt("LAST_LOGIN_TYPE", appData.user.Type);
            DataManager::SetEncryptedString(kLatestResponseLogin, json);
            const std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
            device->SetNativeAppData("user_sn", HString::ToItoa(appData.user.UserNo));
            device->SetNativeAppData("user_id", appData.user.UserID);
            device->SetNativeAppData("email", appData.user.Email);
            device->LogLoginEvent();
        }
    }
    Answer(a_cb, json);
}

// ---- automatic login ----

void ApiManager::TryAutoLogin(StringCallback a_cb) {
    const std::string id = DataManager::GetDecryptedString(kLastLoginID);
    const std::string pw = DataManager::GetDecryptedString(kLastLoginPW);
    if (id == kLocalGuestID) {
        engine::Spawn(LocalGuestLoginAsync(std::move(a_cb)));
        return;
    }
    if (id.empty()) {
        Answer(a_cb, kAutoLoginNone);
        return;
    }
    HKeyValueDataNode& cachedPass = AppData::current().DataCache.Tmp()["pass"];
    if (pw.empty() && cachedPass.Value().empty()) {
        Answer(a_cb, kAutoLoginNone);
        return;
    }
    if (HUtil::IsConnectedInternet() || pw.empty()) {
        if (!pw.empty()) {
            OnlineLogin(id, pw, true, std::move(a_cb));
            return;
        }
        // A password carried over from elsewhere is used once.
        std::string typed = cachedPass.Value();
        cachedPass.SetValue(std::string());
        OnlineLogin(id, std::move(typed), false, std::move(a_cb));
        return;
    }
    OfflineLogin(a_cb);
}

void ApiManager::OnlineLogin(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted,
                             StringCallback a_cb) {
    auto answered = std::make_shared<bool>(false);
    HProcManager::RunOnMainThread(
        [answered, cb = a_cb] {
            if (*answered || AppData::current().user.UserNo > 0) return;
            engine::Log::Warning("ApiManager: the sign-in has not answered; signing in offline");
            AppHooks::Get()->Offline().OFFLINE_MODE = true;  // the controller's switch
            ApiManager::current().TryAutoLogin(cb);
        },
        kLoginWatchdogSeconds);
    Login(std::move(a_strID), std::move(a_strPW), a_bIsPassEncrypted,
          [answered, stored = a_bIsPassEncrypted, cb = std::move(a_cb)](std::string a_strText) {
              *answered = true;
              // The server gave no usable answer: a stored sign-in goes on offline, as the watchdog would.
              if (a_strText.empty() && stored && AppData::current().user.UserNo <= 0) {
                  engine::Log::Warning("ApiManager: the sign-in failed; signing in offline");
                  ApiManager::current().OfflineLogin(cb);
                  return;
              }
              Answer(cb, std::move(a_strText));
          });
}

void ApiManager::OfflineLogin(const StringCallback& a_cb) {
    const std::string stored = DataManager::GetDecryptedString(kLatestResponseLogin);
    HKeyValueData reply = HKeyValueData::FromJsonString(stored);
    const std::optional<std::string> userJson = UserJson(reply);
    if (stored.empty() || HString::ToAtoi(MemberText(reply, "rc"), 0) != 1 || !userJson) {
        Answer(a_cb, kAutoLoginNone);
        return;
    }
    UserData& user = AppData::current().user;
    user.FromDataString(*userJson);
    OpenDiary(user.UserNo);
    if (const int32_t deviceNo = DeviceNoOf(reply); deviceNo > 0) DataManager::SetDeviceNo(deviceNo);
    Answer(a_cb, stored);
}

// ---- the local guest ----

engine::Task<void> ApiManager::LocalGuestLoginAsync(StringCallback a_cb) {
    const std::string locale = co_await DeviceHooks::Get()->GetLocaleAsync();
    UserData& user = AppData::current().user;
    HKeyValueData record;
    record.SetChild("_id", "-1");
    record.SetChild("user_id", kLocalGuestID);
    record.SetChild("country", locale);
    record.SetChild("point", "0");
    record.SetChild("user_type", "1");
    user.FromDataString(record.ToJsonString());
    user.UserNo = -1;
    user.UpdateParams();
    OpenDiary(-1);
    std::string joinDate = DataManager::GetString(kGuestCreateTime, "");
    if (joinDate.empty()) joinDate = HString::ToDateTimeToA(HTime::Now());
    user.SetChild("join_date", joinDate);
    user.UpdateParams();
    if (!HUtil::IsConnectedInternet()) {
        engine::Log::Info("Local guest login => " + HString::ToItoa(user.UserNo));
        Answer(a_cb, kAutoLoginOk);
        co_return;
    }
    ShowLoading();
    SignUpGuest(locale, kGuestPhone, [this, cb = std::move(a_cb)](std::string a_strReply) {
        OnSignUpGuestResponse(a_strReply, cb);
    });
}

void ApiManager::OnSignUpGuestResponse(const std::string& a_strReply, const StringCallback& a_cb) {
    HKeyValueData reply = HKeyValueData::FromJsonString(a_strReply);
    const int rc = HString::ToAtoi(MemberText(reply, "rc"), 0);
    const int32_t newUserNo = UserData::ServerUserNo(MemberText(reply, "_id")).value_or(0);
    const std::string guestID = MemberText(reply, "guest_id");
    const std::string guestPW = MemberText(reply, "guest_pw");
    AppData& appData = AppData::current();
    // The diary moves before the credentials are stored, so a failed move leaves a local guest whose next
    // automatic login tries the registration again.
    if (rc == 1 && newUserNo > 0 && !guestID.empty() && !guestPW.empty() && appData.dbFever) {
        appData.user.UserNo = newUserNo;
        if (MoveGuestDiary(*appData.dbFever, newUserNo)) {
            // Credentials that were not stored would sign the local guest in at the next start, whose diary
            // has just moved away: it moves back and the guest stays local.
            if (!DataManager::SetEncryptedString(kLastLoginID, guestID) ||
                !DataManager::SetEncryptedString(kLastLoginPW, guestPW)) {
                engine::Log::Error(
                    "ApiManager: the new guest account could not be stored; the diary stays local");
                DataManager::SetEncryptedString(kLastLoginID, kLocalGuestID);
                MoveDiaryBack(*appData.dbFever, newUserNo);
                appData.user.UserNo = -1;
                HideLoading();
                Answer(a_cb, kAutoLoginOk);
                return;
            }
            HProcManager::RunOnMainThread(
                [cb = a_cb] {
                    HideLoading();
                    ApiManager::current().TryAutoLogin(cb);
                },
                kGuestReloginSeconds);
            return;
        }
        appData.user.UserNo = -1;
    }
    HideLoading();
    Answer(a_cb, kAutoLoginOk);
}

}  // namespace vesko
