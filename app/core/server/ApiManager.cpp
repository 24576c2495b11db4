/*
 * Turns application requests into lists of named fields, the first of which, "f", names the server
 * function, and posts them to the configured address. Callback methods go through CallServer and
 * awaitable ones through CallServerAsync, while AppLaunch uses CallApi itself. The signed-in
 * user's number, ID and session key are read from AppData as the fields are built, so the user has
 * to be in place before a call that sends them. Replies go back as raw text; only the launch and
 * device-info replies are also read here, to refresh the app values and the stored device number.
 */
#include "app/core/server/ApiManager.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Engine.h"

namespace vesko {

namespace {

constexpr const char* kApiUrl = "API_URL";

// "kr" or "en" by the language type; "" for any other.
std::string LanguageCountry() {
    // The result goes into the "locale" and "country" fields, so a further language type sends an
    // empty field until it gets a case here.
    switch (Language::LANGUAGE_TYPE()) {
        case 0:
            return "kr";
        case 1:
            return "en";
        default:
            return "";
    }
}

// Passes year, month and day whatever the format asks for, since printf ignores surplus arguments:
// for 5 March 2024, "%04d%02d" gives "202403" and the day goes unused. The longest format used
// here, eight digits, fits the buffer with its terminator.
std::string DateText(const char* a_szFormat, const DateTime& a_dt) {
    char text[16];
    std::snprintf(text, sizeof text, a_szFormat, a_dt.Year(), a_dt.Month(), a_dt.Day());
    return text;
}

// MinValue stands for "no start date" and is sent as an empty field rather than as a date in year
// 1.
std::string DateFromText(const DateTime& a_dtFrom) {
    return a_dtFrom == DateTime::MinValue() ? std::string() : HString::ToDateTimeToA(a_dtFrom);
}

std::string JsonOf(const HKeyValueData& a_data) { return a_data.ToKeyValueDataNode()->ToJsonString(); }

std::string UserNoText() { return HString::ToItoa(AppData::current().user.UserNo); }

// A device-info reply: rc 1 stores the device number it carries; a reply without a readable number keeps
// the stored one, so a broken reply never wipes it.
void OnUpdateDeviceInfoResponse(const std::string& a_strReply) {
    if (HString::ParsingXml(a_strReply, "rc").ToAtoi() != 1) return;
    const std::string deviceNo = HString::ParsingXml(a_strReply, "DeviceNo").Str();
    constexpr int kUnreadable = std::numeric_limits<int>::min();
    // The smallest int serves as the mark for unreadable, so that 0 or a negative number in the
    // reply still counts as readable and is stored.
    const int number = HString::ToAtoi(deviceNo, kUnreadable);
    if (number != kUnreadable) DataManager::SetDeviceNo(number);
}

}  // namespace

// The instance is made at the first call and then shared by all callers.
ApiManager& ApiManager::current() {
    static ApiManager instance;
    return instance;
}

// Appends to the caller's list and does not look for keys already there, so it belongs once in a
// request, after the request's own fields.
void ApiManager::AddCommonFields(Dictionary& a_fields) {
    DataManager::shared();  // sets the platform identity behind pt
    a_fields.emplace_back("pt", HString::ToItoa(DataManager::nSystemType()));
    a_fields.emplace_back("app_ver", DataManager::GetAppVer());
    a_fields.emplace_back("api_ver", Config::GetString("API_VER"));
}

// Adapts CallApi, whose callback also gets a std::any, to callers that want only the reply text.
// The address is looked up at each call and not cached.
void ApiManager::CallServer(Dictionary a_fields, StringCallback a_cb) {
    CallApi(
        Config::GetString(kApiUrl), a_fields, {},
        [cb = std::move(a_cb)](std::string a_strReply, std::any) {
            // An empty callback is allowed: the request is still sent and its reply dropped.
            if (cb) cb(std::move(a_strReply));
        },
        false, true, true, kTimeoutSeconds);
}

engine::Task<std::string> ApiManager::CallServerAsync(const Dictionary& a_fields) {
    return CallApiAsync(Config::GetString(kApiUrl), a_fields, true, true, kTimeoutSeconds);
}

// ---- launch and device ----

void ApiManager::Init(Callback a_cb) { AppLaunch(std::move(a_cb)); }

// Tells the server whether this is the first launch of the year, the month and the day, by
// comparing today's texts with those stored at the last launch. After a launch on 31 January 2024,
// one on 1 February sends fly 0, flm 1 and flt 1.
void ApiManager::AppLaunch(Callback a_cb) {
    const DateTime now = HTime::Now();
    const std::string year = DateText("%04d", now);
    const std::string month = DateText("%04d%02d", now);
    const std::string day = DateText("%04d%02d%02d", now);
    // Gives "1" when the stored text differs from the current one. With nothing stored yet the
    // default "" differs too, so a first start sends "1" three times.
    const auto flag = [](const char* a_szKey, const std::string& a_strNow) {
        return DataManager::GetString(a_szKey, "") != a_strNow ? "1" : "0";
    };
    Dictionary fields{{"f", "AppLaunch"},
                      {"fly", flag("LAST_LAUNCH_YEAR", year)},
                      {"flm", flag("LAST_LAUNCH_MONTH", month)},
                      {"flt", flag("LAST_LAUNCH_DAY", day)}};
    AddCommonFields(fields);
    // Stored only after the flags are worked out; done earlier, the comparison would find today's
    // texts and all three flags would be "0". They are stored without waiting for the reply, so a
    // second launch on the same day sends flt 0 whatever became of the first.
    DataManager::SetString("LAST_LAUNCH_YEAR", year);
    DataManager::SetString("LAST_LAUNCH_MONTH", month);
    DataManager::SetString("LAST_LAUNCH_DAY", day);
    CallApi(
        Config::GetString(kApiUrl), fields, {},
        [cb = std::move(a_cb)](std::string a_strReply, std::any) {
            // A reply without a "response" text, such as an empty one, leaves the app values as
            // they were.
            if (!HString::ParsingXml(a_strReply, "response").Str().empty())
                AppData::current().appValue.FromDataString(a_strReply);
            // Runs after the app values are refreshed, so the callback can already read the new
            // ones. The reply is moved away here and cannot be used afterwards.
            if (cb) cb(std::move(a_strReply), std::any());
        },
        false, true, true, kTimeoutSeconds);
}

void ApiManager::UpdateDeviceInfo() {
    // Only 0 means nobody is signed in; the local guest, user -1, passes this check.
    if (AppData::current().user.UserNo == 0) return;
    // The coroutine is spawned on the engine, so without one there is nothing to run it.
    if (!engine::Engine::current()) return;
    engine::Spawn(UpdateDeviceInfoAsync());
}

// Sends two independent requests once the device info has arrived: the first carries that info
// under the user's ID and session key, the second the push token and the advertising consent under
// the user number.
engine::Task<void> ApiManager::UpdateDeviceInfoAsync() {
    const std::string deviceInfo = co_await DataManager::GetDeviceInfoAsync();
    // Read after the wait, so both requests carry the session as it stands now and not as it was
    // when the update was asked for. Nothing suspends below this point, so the two agree with each
    // other.
    const UserData& user = AppData::current().user;
    Dictionary first{
        {"f", "UpdateDeviceInfo"}, {"uid", user.UserID}, {"ssk", user.SessionKey}, {"dif", deviceInfo}};
    AddCommonFields(first);
    Dictionary second{{"f", "UpdateDeviceInfo_V2"},
                      {"user_sn", HString::ToItoa(user.UserNo)},
                      {"os", DataManager::bIsIOS() ? "ios" : "aos"},
                      {"device_token", DataManager::GetPushToken()},
                      {"is_ad_agree", DataManager::GetBool("MARKETING_AGREE_YN", false) ? "Y" : "N"}};
    AddCommonFields(second);
    // Neither request waits for the other. Both replies go to the same handler, so if both carry a
    // device number, the one handled last stays stored.
    CallServer(std::move(first), [](std::string a_strReply) { OnUpdateDeviceInfoResponse(a_strReply); });
    CallServer(std::move(second), [](std::string a_strReply) { OnUpdateDeviceInfoResponse(a_strReply); });
}

// ---- accounts ----

void ApiManager::SignUp(std::string a_strID, std::string a_strPW, std::string a_strEmail,
                        std::string a_strLocale, std::string a_strPhoneNum, StringCallback a_cb) {
    // The sign-up screens check the form first; an incomplete one is not a server call at all, and is
    // answered as a failure.
    if (a_strID.empty() || a_strPW.empty()) {
        // The callback runs before SignUp returns, so a caller must be ready for its answer before
        // it calls. The e-mail, country and phone number are not checked here.
        if (a_cb) a_cb("");
        return;
    }
    Dictionary fields{{"f", "SignUp_V2"},
                      {"user_id", std::move(a_strID)},
                      {"pass", std::move(a_strPW)},
                      {"email", std::move(a_strEmail)},
                      {"country", std::move(a_strLocale)},
                      {"phone_num", std::move(a_strPhoneNum)}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

// A guest account is asked for without ID, password or e-mail; only the country and the phone
// number go along.
void ApiManager::SignUpGuest(std::string a_strLocale, std::string a_strPhoneNum, StringCallback a_cb) {
    Dictionary fields{{"f", "SignUpGuest_V2"},
                      {"country", std::move(a_strLocale)},
                      {"phone_num", std::move(a_strPhoneNum)}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

void ApiManager::FindID(std::string a_strEmail, StringCallback a_cb) {
    Dictionary fields{{"f", "FindID_V2"}, {"email", std::move(a_strEmail)}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

void ApiManager::ResetPW(std::string a_strID, std::string a_strEmail, StringCallback a_cb) {
    Dictionary fields{{"f", "ResetPW_V2"}, {"user_id", std::move(a_strID)}, {"email", std::move(a_strEmail)}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

// Only asks the server. The user held in AppData stays signed in here; UserData::LogoutAsync is
// what clears it.
void ApiManager::MemberLeave(StringCallback a_cb) {
    const UserData& user = AppData::current().user;
    // The ID alone would let anyone who knows it delete the account.
    Dictionary fields{{"f", "MemberLeave_V2"}, {"user_id", user.UserID}, {"ssk", user.SessionKey}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

// The caller gives just the two passwords; the ID and the e-mail come from the signed-in user.
void ApiManager::ChangePW(std::string a_strCurPW, std::string a_strNewPW, StringCallback a_cb) {
    const UserData& user = AppData::current().user;
    Dictionary fields{{"f", "ChangePW_V2"},
                      {"user_id", user.UserID},
                      {"email", user.Email},
                      {"cur_pass", std::move(a_strCurPW)},
                      {"new_pass", std::move(a_strNewPW)}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

// Here "email" carries the new address, while ChangePW sends the current one under the same key.
// The held user keeps the old address, since nothing here reads the reply.
void ApiManager::ChangeEmail(std::string a_strCurPW, std::string a_strNewEmail, StringCallback a_cb) {
    Dictionary fields{{"f", "ChangeEmail_V2"},
                      {"user_id", AppData::current().user.UserID},
                      {"email", std::move(a_strNewEmail)},
                      {"pass", std::move(a_strCurPW)}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

void ApiManager::ChangeToRegularMemeber(std::string a_strID, std::string a_strPW, std::string a_strEmail,
                                        StringCallback a_cb) {
    // The spelling of the method is also that of the server function, so renaming the method must
    // leave this text alone.
    Dictionary fields{{"f", "ChangeToRegularMemeber_V2"},
                      {"user_sn", UserNoText()},
                      {"user_id", std::move(a_strID)},
                      {"pass", std::move(a_strPW)},
                      {"email", std::move(a_strEmail)},
                      // The number alone would let anyone who knows it take the guest's account over.
                      {"ssk", AppData::current().user.SessionKey}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

// The date goes out exactly as the caller wrote it; only the consent is translated, to "Y" or "N".
engine::Task<std::string> ApiManager::UpdateAdAgreeDateAsync(std::string a_strAdAgreeDate, bool a_bAgree) {
    const UserData& user = AppData::current().user;
    Dictionary fields{{"f", "UpdateAdAgreeDate_V2"},
                      {"user_id", user.UserID},
                      {"user_sn", HString::ToItoa(user.UserNo)},
                      {"ssk", user.SessionKey},
                      {"agdt", std::move(a_strAdAgreeDate)},
                      {"agyn", a_bAgree ? "Y" : "N"}};
    AddCommonFields(fields);
    return CallServerAsync(fields);
}

// ---- boards, notices and maps ----

void ApiManager::GetBoardList(StringCallback a_cb) {
    Dictionary fields{{"f", "GetBoardList_V3"}, {"locale", LanguageCountry()}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

void ApiManager::AddBoardViewCount(std::string a_strBoardContentsID, StringCallback a_cb) {
    // A text that reads as no number counts as 0 and is refused like "0" or "-3": the callback
    // gets "" at once and no request is made.
    if (HString::ToAtoi(a_strBoardContentsID, 0) <= 0) {
        if (a_cb) a_cb("");
        return;
    }
    Dictionary fields{{"f", "AddBoardViewCount_V2"}, {"_id", std::move(a_strBoardContentsID)}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

// Cuts the current time's text to its first ten characters; a shorter text would pass whole, since
// substr takes what there is.
void ApiManager::GetDiagnosisList(StringCallback a_cb) {
    Dictionary fields{{"f", "GetDiagnosisList_V2"},
                      {"date", HString::ToDateTimeToA(HTime::Now()).substr(0, 10)}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

// The platform is spelled "I" or "A" here, "i" or "a" in GetAdListAsync and "ios" or "aos" in
// UpdateDeviceInfoAsync. These are values sent to the server, so they cannot be unified on this
// side alone.
void ApiManager::GetNoticeList(StringCallback a_cb) {
    const std::string country = LanguageCountry();
    Dictionary fields{
        {"f", "GetNoticeList_V2"}, {"os", DataManager::bIsIOS() ? "I" : "A"}, {"country", country}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

void ApiManager::GetFeverMap(StringCallback a_cb) {
    Dictionary fields{{"f", "GetFeverMap_V2"}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

// The shared body of the three map searches, which differ only in the server function they name.
// The page and the options text are passed on unchecked.
void ApiManager::MapCall(const char* a_szFunction, double a_dLat, double a_dLng, StringCallback a_cb,
                         int a_nPage, std::string a_jsonStrOptions) {
    Dictionary fields{{"f", a_szFunction},
                      {"lat", HString::ToDtoa(a_dLat)},
                      {"lng", HString::ToDtoa(a_dLng)},
                      {"page", HString::ToItoa(a_nPage)},
                      {"options", std::move(a_jsonStrOptions)}};
    AddCommonFields(fields);
    CallServer(std::move(fields), std::move(a_cb));
}

// The server function's name has "Corona19" where the method has "Corona"; the text is what the
// server sees.
void ApiManager::GetHospitalMapWithPosCorona(double a_dLat, double a_dLng, StringCallback a_cb, int a_nPage,
                                             std::string a_jsonStrOptions) {
    MapCall("GetHospitalMapWithPosCorona19_V2", a_dLat, a_dLng, std::move(a_cb), a_nPage,
            std::move(a_jsonStrOptions));
}

void ApiManager::GetPharmacyMap(double a_dLat, double a_dLng, StringCallback a_cb, int a_nPage,
                                std::string a_jsonStrOptions) {
    MapCall("GetPharmacyMapWithPos_V2", a_dLat, a_dLng, std::move(a_cb), a_nPage,
            std::move(a_jsonStrOptions));
}

void ApiManager::GetRespHospitalMapWithPos(double a_dLat, double a_dLng, StringCallback a_cb, int a_nPage,
                                           std::string a_jsonStrOptions) {
    MapCall("GetRespHospitalMapWithPos_V2", a_dLat, a_dLng, std::move(a_cb), a_nPage,
            std::move(a_jsonStrOptions));
}

void ApiManager::GetAdList(StringCallback a_cb) {
    // Offline the answer comes at once, as for every callback-form call, not after the locale.
    if (!HUtil::IsConnectedInternet() || Config::GetString(kApiUrl).empty() || !engine::Engine::current()) {
        // This answer comes before GetAdList returns, while the normal one comes later, after the
        // locale and the reply.
        if (a_cb) a_cb("");
        return;
    }
    engine::Spawn(GetAdListAsync(std::move(a_cb)));
}

engine::Task<void> ApiManager::GetAdListAsync(StringCallback a_cb) {
    // The local shared pointer keeps the hooks object alive until the locale arrives, even if
    // another one is installed meanwhile.
    std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
    const std::string locale = co_await device->GetLocaleAsync();
    DataManager::shared();
    // Lists pt, app_ver and api_ver itself, so AddCommonFields must not be called as well, or they
    // would be in the list twice. The shared() call above it is the one AddCommonFields makes
    // before it reads the system type.
    Dictionary fields{{"f", "GetAdList_V3"},
                      {"country", locale},
                      {"os", DataManager::bIsIOS() ? "i" : "a"},
                      {"pt", HString::ToItoa(DataManager::nSystemType())},
                      {"ad_type_max", "100"},
                      {"app_ver", DataManager::GetAppVer()},
                      {"api_ver", Config::GetString("API_VER")}};
    CallServer(std::move(fields), std::move(a_cb));
}

engine::Task<std::string> ApiManager::WriteDocGBAsync(std::string a_strBoardID,
                                                      const HKeyValueData& a_dataList) {
    // The document names its author only by the member id it carries; the session tells the server who
    // really posts.
    const UserData& user = AppData::current().user;
    Dictionary fields{{"f", "WriteDoc_GB_V2"},
                      {"board_id", std::move(a_strBoardID)},
                      {"data", JsonOf(a_dataList)},
                      {"user_sn", HString::ToItoa(user.UserNo)},
                      {"ssk", user.SessionKey}};
    AddCommonFields(fields);
    return CallServerAsync(fields);
}

engine::Task<std::string> ApiManager::CallOlderFunctionAsync(std::string a_strFunction,
                                                             const HKeyValueData& a_data) {
    // Sends nothing but the function name and the data: no common fields, user number or session
    // key. Whatever else the function needs must be in a_data.
    const Dictionary fields{{"f", std::move(a_strFunction)}, {"data", JsonOf(a_data)}};
    return CallServerAsync(fields);
}

// ---- the diary's server side ----

engine::Task<std::string> ApiManager::GetBabyDataAsync(DateTime a_dtFrom, bool a_bFirstSync) {
    const UserData& user = AppData::current().user;
    Dictionary fields{{"f", "GetBabyData_V2"},
                      {"user_sn", HString::ToItoa(user.UserNo)},
                      {"ssk", user.SessionKey},
                      {"date_from", DateFromText(a_dtFrom)},
                      {"first_sync", a_bFirstSync ? "1" : "0"}};
    AddCommonFields(fields);
    return CallServerAsync(fields);
}

// The changes are turned into JSON during the call, so later edits to a_param do not reach the
// request.
engine::Task<std::string> ApiManager::UpdateBabyDataAsync(int64_t a_nBabyID, const HKeyValueData& a_param) {
    const UserData& user = AppData::current().user;
    Dictionary fields{{"f", "UpdateBabyData_V2"},
                      {"user_sn", HString::ToItoa(user.UserNo)},
                      {"ssk", user.SessionKey},
                      {"baby_id", std::to_string(a_nBabyID)},
                      {"data", JsonOf(a_param)}};
    AddCommonFields(fields);
    return CallServerAsync(fields);
}

// Unlike the two baby-data calls, this one sends the member ID beside the user number and the
// session key.
engine::Task<std::string> ApiManager::UpdateUserDataExtraAsync(const HKeyValueData& a_param) {
    const UserData& user = AppData::current().user;
    Dictionary fields{{"f", "UpdateUserDataExtra_V2"},
                      {"user_sn", HString::ToItoa(user.UserNo)},
                      {"user_id", user.UserID},
                      {"ssk", user.SessionKey},
                      {"data", JsonOf(a_param)}};
    AddCommonFields(fields);
    return CallServerAsync(fields);
}

// The data type travels as the enumerator's number, so renumbering GET_DATA_TYPE would change what
// is asked of the server.
engine::Task<std::string> ApiManager::GetDataListAsync(int64_t a_nBabyID, GET_DATA_TYPE a_dataType,
                                                       DateTime a_dtFrom, bool a_bFirstSync) {
    const UserData& user = AppData::current().user;
    Dictionary fields{{"f", "GetDataList_V2"},
                      {"app_code", "100"},
                      {"user_sn", HString::ToItoa(user.UserNo)},
                      {"ssk", user.SessionKey},
                      {"baby_id", std::to_string(a_nBabyID)},
                      {"data_type", HString::ToItoa(static_cast<int>(a_dataType))},
                      {"date_from", DateFromText(a_dtFrom)},
                      {"first_sync", a_bFirstSync ? "1" : "0"}};
    AddCommonFields(fields);
    return CallServerAsync(fields);
}

// The test flag is read from the options at the call, so switching test mode affects later uploads
// and not one already built.
engine::Task<std::string> ApiManager::InsertMDDataListAsync(const HKeyValueData& a_dataList) {
    AppData& data = AppData::current();
    Dictionary fields{{"f", "InsertDataList_V2"},
                      {"app_code", "100"},
                      {"user_sn", HString::ToItoa(data.user.UserNo)},
                      {"ssk", data.user.SessionKey},
                      {"is_test", data.option.IsTestMode() ? "1" : "0"},
                      {"data_list", JsonOf(a_dataList)}};
    AddCommonFields(fields);
    return CallServerAsync(fields);
}

// The user number is the one held at the call: 0 when nobody is signed in, -1 for the local guest.
engine::Task<std::string> ApiManager::InsertAdDataListAsync(const HKeyValueData& a_dataList) {
    Dictionary fields{
        {"f", "InsertAdDataList_V2"}, {"user_sn", UserNoText()}, {"ad_view_cnt_list", JsonOf(a_dataList)}};
    AddCommonFields(fields);
    return CallServerAsync(fields);
}

// ---- vaccine reviews ----

engine::Task<std::string> ApiManager::GetVaccineBestReviewList() {
    // The review calls from here on go without the common fields, so the server gets no platform
    // or version with them.
    return CallServerAsync({{"f", "GetVaccineBestReviewList_V2"}});
}

engine::Task<std::string> ApiManager::GetVaccineReviewList(int a_nPageIndex, std::string a_strOptions) {
    return CallServerAsync({{"f", "GetVaccineReviewList_V2"},
                            {"page", HString::ToItoa(a_nPageIndex)},
                            {"options", a_strOptions}});
}

// The review text is passed on as given. The writer is named by the member ID under "uid", not by
// the number that the diary calls send as "user_sn".
engine::Task<std::string> ApiManager::WriteVaccineReview(std::string a_strData) {
    const UserData& user = AppData::current().user;
    return CallServerAsync({{"f", "WriteVaccineReview_V2"},
                            {"uid", user.UserID},
                            {"ssk", user.SessionKey},
                            {"data", a_strData}});
}

engine::Task<std::string> ApiManager::DeleteVaccineReview(std::string a_strData) {
    const UserData& user = AppData::current().user;
    return CallServerAsync({{"f", "DeleteVaccineReview_V2"},
                            {"uid", user.UserID},
                            {"ssk", user.SessionKey},
                            {"data", a_strData}});
}

// Builds the data itself, unlike the write and delete calls, which get theirs ready-made. For
// review 42 and user 7 it holds review_id 42 and user_sn 7, while the member ID and session key
// stay outside it as fields of their own.
engine::Task<std::string> ApiManager::ReviewLikeCall(const char* a_szFunction, int64_t a_nReviewID) {
    const UserData& user = AppData::current().user;
    HKeyValueData data;
    data.SetChild("review_id", std::to_string(a_nReviewID));
    data.SetChild("user_sn", HString::ToItoa(user.UserNo));
    return CallServerAsync(
        {{"f", a_szFunction}, {"uid", user.UserID}, {"ssk", user.SessionKey}, {"data", data.ToJsonString()}});
}

engine::Task<std::string> ApiManager::LikeVaccineReview(int64_t a_nReviewID) {
    return ReviewLikeCall("LikeVaccineReview_V2", a_nReviewID);
}

engine::Task<std::string> ApiManager::UnlikeVaccineReview(int64_t a_nReviewID) {
    return ReviewLikeCall("UnlikeVaccineReview_V2", a_nReviewID);
}

}  // namespace vesko
