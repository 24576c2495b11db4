/*
 * Turns the clinic's server calls into lists of named fields, sends them through the base class
 * and carries the replies into the models and the settings. The launch call fills the parents' app
 * values, while a sign-in fills the clinic's user record, opens the database for its id and stores
 * the credential that a later automatic sign-in sends again. The share download takes its id and
 * session key from that record, so it belongs after a sign-in. Statistics go through a queue built
 * on first use, which asks for the database and the upload permission through callbacks instead of
 * keeping them.
 */
#include "app/clinic/ApiManagerH.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "app/clinic/AppDataH.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"

namespace vesko {

namespace {

constexpr const char* kApiUrl = "API_URL";
constexpr const char* kNodeUrl = "API_NODE_URL";
constexpr const char* kNoLogin = "<response>{\"rc\":\"-1\"}</response>";

// Year, month and day are passed whatever the format; printf ignores arguments the format does not
// use. For 5 March 2024 "%04d" gives 2024, "%04d%02d" gives 202403 and the full format 20240305,
// which fits the 16 characters with its terminator.
std::string DateText(const char* a_szFormat, const DateTime& a_dt) {
    char text[16];
    std::snprintf(text, sizeof text, a_szFormat, a_dt.Year(), a_dt.Month(), a_dt.Day());
    return text;
}

// Null goes in and null comes out, so lookups can be chained: a reply without "data" gives a null
// user and then a null "hpid", with no test in between.
HKeyValueDataNode* Find(HKeyValueDataNode* a_node, const char* a_szKey) {
    return a_node ? a_node->FindChild(a_szKey) : nullptr;
}

std::string TextOf(HKeyValueDataNode* a_node) { return a_node ? a_node->Value() : std::string(); }

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string a_str) {
    std::transform(a_str.begin(), a_str.end(), a_str.begin(),
                   [](unsigned char a_c) { return static_cast<char>(std::tolower(a_c)); });
    return a_str;
}

}  // namespace

ApiManagerH& ApiManagerH::current() {
    static ApiManagerH instance;
    return instance;
}

// Shared ending of the sign-in and share requests; the launch and statistics calls add their own
// "app_ver" and carry neither "pt" nor "api_ver".
void ApiManagerH::AddTail(Dictionary& a_fields) const {
    a_fields.emplace_back("pt", DeviceType);
    a_fields.emplace_back("app_ver", DataManager::GetAppVer());
    a_fields.emplace_back("api_ver", Config::GetString("API_VER"));
}

// ---- launch ----

void ApiManagerH::Init(LaunchCallback a_cb) { AppLaunch(std::move(a_cb)); }

void ApiManagerH::AppLaunch(LaunchCallback a_cb) {
    const DateTime now = HTime::Now();
    const std::string year = DateText("%04d", now);
    const std::string month = DateText("%04d%02d", now);
    const std::string day = DateText("%04d%02d%02d", now);
    // "Y" marks the first launch in a period. With 20240331 stored as the last day and a launch on
    // 20240401, the day and month differ and give "Y", while the year 2024 matches and gives "N".
    // With nothing stored, all three are "Y".
    const auto flag = [](const char* a_szKey, const std::string& a_strNow) {
        return DataManager::GetString(a_szKey, "") != a_strNow ? "Y" : "N";
    };
    DataManager::shared();  // sets the platform identity behind ptype
    // The flags are worked out here, before the settings below take the current values; the other
    // way round each comparison would match and all three would be "N".
    Dictionary fields{{"fly", flag("LAST_LAUNCH_YEAR", year)},
                      {"flm", flag("LAST_LAUNCH_MONTH", month)},
                      {"fld", flag("LAST_LAUNCH_DAY", day)},
                      {"ptype", HString::ToItoa(DataManager::nSystemType())},
                      {"app_ver", DataManager::GetAppVer()}};
    DataManager::SetString("LAST_LAUNCH_YEAR", year);
    DataManager::SetString("LAST_LAUNCH_MONTH", month);
    DataManager::SetString("LAST_LAUNCH_DAY", day);
    CallApi(
        Config::GetString(kNodeUrl) + "app/launch", fields, {},
        [cb = std::move(a_cb)](std::string a_strReply, std::any) {
            std::optional<HKeyValueData> parsed;
            // An empty reply skips the parsing but still reaches the callback, with no parsed
            // value, so the start sequence can go on without the server.
            if (!a_strReply.empty()) {
                parsed = HKeyValueData::FromJsonString(a_strReply);
                if (HKeyValueDataNode* appData = parsed->ToKeyValueDataNode()->FindChild("appData")) {
                    // The launch data travel as text; an object is taken as its JSON text.
                    const std::string text =
                        appData->Count() > 0 ? appData->ToJsonString() : appData->Value();
                    AppData::current().appValue.FromDataString(text);
                    // The whole reply is kept, not just its "appData", and only when that node is
                    // there, so a reply without it leaves the earlier one in place. It is stored
                    // before the callback runs, which lets AppManagerH read it back from there.
                    DataManager::SetString("LATEST_RESPONSE_APPLAUNCH", a_strReply);
                }
            }
            if (cb) cb(std::move(parsed), std::move(a_strReply), std::any());
        },
        false, false, true, kTimeoutSeconds);
}

// ---- sign-in ----

void ApiManagerH::Login(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted,
                        StringCallback a_cb) {
    // Without both parts no request is sent; the callback runs before Login returns.
    if (a_strID.empty() || a_strPW.empty()) {
        if (a_cb) a_cb("");
        return;
    }
    engine::Spawn(LoginAsync(std::move(a_strID), std::move(a_strPW), a_bIsPassEncrypted, std::move(a_cb)));
}

// The strings and the callback are taken by value because the coroutine outlives Login's call
// while it waits for the device info.
engine::Task<void> ApiManagerH::LoginAsync(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted,
                                           StringCallback a_cb) {
    // The password's field name tells the server which form it has: "pass" for a typed one,
    // "pass_encrypted" for the one stored from an earlier reply.
    Dictionary fields{{"f", "Login_Hospital_V2"},
                      {"user_id", a_strID},
                      {a_bIsPassEncrypted ? "pass_encrypted" : "pass", a_strPW}};
    fields.emplace_back("dif", co_await DataManager::GetDeviceInfoAsync());
    AddTail(fields);
    CallApi(
        Config::GetString(kApiUrl), fields, {},
        [this, id = std::move(a_strID), cb = std::move(a_cb)](std::string a_strReply, std::any) {
            OnLoginResponse(id, a_strReply, cb);
        },
        false, true, true, kTimeoutSeconds);
}

void ApiManagerH::OnLoginResponse(const std::string& a_strID, const std::string& a_strReply,
                                  const StringCallback& a_cb) {
    AppDataH& model = AppDataH::current();
    // Read before the record below fills UserID. Taken afterwards it would be true for every
    // successful sign-in, and the callback would not run.
    const bool signedInBefore = !model.user.UserID.empty();
    // No reply calls nobody back: the clinic's sign-in screens wait a while of their own for it.
    if (a_strReply.empty()) return;
    const std::string json = HString::ParsingXml(a_strReply, "response").Str();
    HKeyValueData reply = HKeyValueData::FromJsonString(json);
    HKeyValueDataNode* root = reply.ToKeyValueDataNode().get();
    // A reply without "rc" counts as 0, which matches neither branch: no alert and no sign-in, but
    // the callback still gets the text.
    const int rc = HString::ToAtoi(TextOf(Find(root, "rc")), 0);
    if (rc == -1) {
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(Language::GetString("not_match_id_pass"), {}, "",
                                Language::GetString("BTN_OK"));
    } else if (rc == 1) {
        HKeyValueDataNode* data = Find(root, "data");
        HKeyValueDataNode* user = Find(data, "user");
        // A record without the clinic's id signs nobody in: the id names the clinic's database.
        const HKeyValueDataNode* hpid = Find(user, "hpid");
        if (hpid && !hpid->Value().empty()) {
            // The record comes first because it sets UserID, which the database is then opened
            // with.
            model.user.FromDataString(user->ToJsonString());
            if (!model.dbFever) model.dbFever = std::make_shared<DBFeverH>();
            model.dbFever->Init(model.user.UserID);
            if (model.dbFever->TakeRenewed())
                if (Navigation* nav = Navigation::current())
                    nav->PushPopupAlert(Language::GetString("clinic_db_renewed"), {}, "",
                                        Language::GetString("BTN_OK"));
            // A missing number reads as 0 and leaves the stored device number alone.
            const int deviceNo = HString::ToAtoi(TextOf(Find(data, "DeviceNo")), 0);
            if (deviceNo > 0) DataManager::SetDeviceNo(deviceNo);
            DataManager::SetEncryptedString("LAST_LOGIN_ID", a_strID);
            // What is stored is the password from the reply, not the one typed, which is why
            // TryAutoLogin sends it with the encrypted flag set.
            DataManager::SetEncryptedString("LAST_LOGIN_PW", TextOf(Find(user, "passwd")));
            DataManager::SetEncryptedString("LATEST_RESPONSE_LOGIN", json);
        }
    }
    // Runs last, so the callback finds the model, the database and the stored login already
    // updated.
    if (!signedInBefore && a_cb) a_cb(json);
}

// Tries the stored credential first, then a password left in the cache. The "no login" answer goes
// straight to the callback without passing OnLoginResponse, so a start without a credential shows
// no alert.
void ApiManagerH::TryAutoLogin(StringCallback a_cb) {
    const std::string id = DataManager::GetDecryptedString("LAST_LOGIN_ID");
    const std::string pw = DataManager::GetDecryptedString("LAST_LOGIN_PW");
    if (id.empty()) {
        if (a_cb) a_cb(kNoLogin);
        return;
    }
    if (!pw.empty()) {
        Login(id, pw, true, std::move(a_cb));
        return;
    }
    HKeyValueDataNode& cached = AppDataH::current().DataCache.Tmp()["pass"];
    if (cached.Value().empty()) {
        if (a_cb) a_cb(kNoLogin);
        return;
    }
    // Copied out and cleared before sending, so a second attempt does not find it, whatever the
    // reply.
    std::string typed = cached.Value();
    cached.SetValue(std::string());
    Login(id, std::move(typed), false, std::move(a_cb));
}

// ---- shares ----

engine::Task<std::string> ApiManagerH::GetHospitalShareAsync(DateTime a_dtFrom, bool a_bFirstSync) {
    const AppDataH::UserData& user = AppDataH::current().user;
    // The id and session key are copied into the fields when the task runs; after a logout both
    // are empty.
    Dictionary fields{
        {"f", "GetHospitalShare_V2"},
        {"user_id", user.UserID},
        {"ssk", user.SessionKey},
        {"date_from", a_dtFrom == DateTime::MinValue() ? std::string() : HString::ToDateTimeToA(a_dtFrom)},
        {"first_sync", a_bFirstSync ? "1" : "0"}};
    AddTail(fields);
    co_return co_await CallApiAsync(Config::GetString(kApiUrl), fields, true, true, kTimeoutSeconds);
}

// ---- statistics ----

bool ApiManagerH::IsStatisticsAccepted(const std::string& a_strReply) {
    // A reply without "result" gives an empty text and counts as not accepted.
    HKeyValueData reply = HKeyValueData::FromJsonString(a_strReply);
    const std::string result = Lower(TextOf(reply.ToKeyValueDataNode()->FindChild("result")));
    return result == "1" || result == "true";
}

// The callbacks look up the model at the time of use. A logout replaces dbFever, and a queue
// holding the old pointer would go on working with the closed database.
StatisticsQueue& ApiManagerH::statistics() {
    if (!m_statistics) {
        StatisticsQueue::Source source;
        source.database = [] { return std::shared_ptr<HDBObject>(AppDataH::current().dbFever); };
        // Needs a connection and the value "Y" exactly; a missing app value means no upload.
        source.uploadsAllowed = [] {
            const HKeyValueDataNode* use = AppDataH::current().appValue.FindChild("USE_REPORT_STATS");
            return HUtil::IsConnectedInternet() && use && use->Value() == "Y";
        };
        source.send = [this](std::string a_strStatData) {
            return CallApiAsync(
                Config::GetString(kNodeUrl) + "app/stats/multiple",
                Dictionary{{"statData", std::move(a_strStatData)}, {"app_ver", DataManager::GetAppVer()}},
                false, true, kTimeoutSeconds);
        };
        source.accepted = &ApiManagerH::IsStatisticsAccepted;
        source.debug = [] { return HApiManager::DEBUG_MODE.load(); };
        m_statistics = std::make_unique<StatisticsQueue>(std::move(source), m_nAddedStatisticCount);
    }
    return *m_statistics;
}

void ApiManagerH::ReportStatistics(std::string a_strName, std::string a_strCategory, int a_nAmount) {
    statistics().Report(std::move(a_strName), std::move(a_strCategory), a_nAmount);
}

engine::Task<void> ApiManagerH::ReportStatisticsAsync(std::string a_strName, std::string a_strCategory,
                                                      int a_nAmount) {
    return statistics().ReportAsync(std::move(a_strName), std::move(a_strCategory), a_nAmount);
}

engine::Task<void> ApiManagerH::SyncStatisticsDataAsync() { return statistics().SyncAsync(); }

void ApiManagerH::ResetForTests() {
    m_statistics.reset();
    m_nAddedStatisticCount = 5;
}

}  // namespace vesko
