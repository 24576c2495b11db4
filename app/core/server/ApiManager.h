#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/logs/StatisticsQueue.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/net/HApiManager.h"
#include "platform/engine/Task.h"

namespace vesko {

// The application's client of its own server, its file server, the assessment service and the two public
// services: one method per server function, each building that function's fields and handing back the reply
// text unchanged (only the launch call and the device update look into their replies). Callback-form methods
// may call back before they return (offline, no address), so callers must not rely on state they set after
// the call. Main thread only.
class ApiManager : public HApiManager {
public:
    using StringCallback = std::function<void(std::string)>;

    // One file of a multipart upload.
    struct UploadFileItem {
        std::string strFileName = "";
        std::vector<uint8_t> byteData;
        UploadFileItem() = default;
        UploadFileItem(std::string a_strFileName, std::vector<uint8_t> a_byteData)
            : strFileName(std::move(a_strFileName)), byteData(std::move(a_byteData)) {}
    };

    // The record kind GetDataListAsync asks for, sent as its number.
    enum class GET_DATA_TYPE : int32_t {
        DATA_TYPE_ALL = 0,
        DATA_TYPE_FEVER = 1,
        DATA_TYPE_REDUCER = 2,
        DATA_TYPE_RESULT = 3,
        DATA_TYPE_MEMO = 4,
        DATA_TYPE_REPORT = 5,
        DATA_TYPE_HISTORY = 6,
        DATA_TYPE_WHEN_FEVER = 7,
    };

    // Configuration keys of the public services; empty hosts mean the services are not used.
    static constexpr const char* kMaskStockHostKey = "MASK_STOCK_HOST";
    static constexpr const char* kAirQualityHostKey = "AIR_QUALITY_HOST";
    static constexpr const char* kAirQualityTokenKey = "AIR_QUALITY_TOKEN";
    static constexpr float kTimeoutSeconds = 10;

    // The one instance, built on first use and kept until the process ends.
    static ApiManager& current();

    // What a sign-in runs before it stores the new credentials: the data sync's download of the user's
    // children. The sync lies above the client and installs it as the layer loads.
    using SignInStep = std::function<engine::Task<void>()>;
    static void SetSignInStep(SignInStep a_step);

    // Launch: the three first-launch flags (their settings rewritten before sending), app values loaded from
    // a reply that carries a "response" element, then a_cb(reply, none).
    void Init(Callback a_cb);
    void AppLaunch(Callback a_cb);

    // Accounts.
    void SignUp(std::string a_strID, std::string a_strPW, std::string a_strEmail, std::string a_strLocale,
                std::string a_strPhoneNum, StringCallback a_cb);
    void SignUpGuest(std::string a_strLocale, std::string a_strPhoneNum, StringCallback a_cb);
    // Signs in with an id and a password (a typed one as "pass", the stored credential as "pass_encrypted").
    // a_cb gets the reply's JSON text for every rc; "" at once for an empty id or password, and "" for no
    // reply (empty or an error) and for a success whose user has no positive user number (nothing is then
    // loaded or stored); nothing when another sign-in happened while the reply was on its way.
    void Login(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted, StringCallback a_cb);
    // The start's sign-in: the local guest (registered as a server guest once online), an online login with
    // the stored credentials (falling back to the offline login when the sign-in gets no reply, or after 10 s
    // without an answer), or
    // the offline login from the stored reply. a_cb gets a reply text ("<response>{"rc":"-1"}</response>"
    // when nobody can be signed in).
    void TryAutoLogin(StringCallback a_cb);
    static constexpr const char* kLocalGuestID = "NON_REGISTED_GUEST";
    static constexpr const char* kAutoLoginOk = "<response>{\"rc\":\"1\"}</response>";
    static constexpr const char* kAutoLoginNone = "<response>{\"rc\":\"-1\"}</response>";
    static constexpr double kLoginWatchdogSeconds = 10;
    static constexpr double kGuestReloginSeconds = 0.5;
    void FindID(std::string a_strEmail, StringCallback a_cb);
    void ResetPW(std::string a_strID, std::string a_strEmail, StringCallback a_cb);
    void MemberLeave(StringCallback a_cb);
    void ChangePW(std::string a_strCurPW, std::string a_strNewPW, StringCallback a_cb);
    void ChangeEmail(std::string a_strCurPW, std::string a_strNewEmail, StringCallback a_cb);
    void ChangeToRegularMemeber(std::string a_strID, std::string a_strPW, std::string a_strEmail,
                                StringCallback a_cb);
    engine::Task<std::string> UpdateAdAgreeDateAsync(std::string a_strAdAgreeDate, bool a_bAgree);
    // Both device-info calls, the second without waiting for the first; nothing while nobody is signed in.
    void UpdateDeviceInfo();

    // Boards, notices and maps.
    void GetBoardList(StringCallback a_cb);
    void AddBoardViewCount(std::string a_strBoardContentsID, StringCallback a_cb);
    void GetDiagnosisList(StringCallback a_cb);
    void GetNoticeList(StringCallback a_cb);
    void GetFeverMap(StringCallback a_cb);
    void GetHospitalMapWithPosCorona(double a_dLat, double a_dLng, StringCallback a_cb, int a_nPage,
                                     std::string a_jsonStrOptions);
    void GetPharmacyMap(double a_dLat, double a_dLng, StringCallback a_cb, int a_nPage,
                        std::string a_jsonStrOptions);
    void GetRespHospitalMapWithPos(double a_dLat, double a_dLng, StringCallback a_cb, int a_nPage,
                                   std::string a_jsonStrOptions);
    void GetAdList(StringCallback a_cb);
    engine::Task<std::string> WriteDocGBAsync(std::string a_strBoardID, const HKeyValueData& a_dataList);
    // The older account protocol: only "f" and the JSON text "data" (every value a string), no common
    // fields.
    engine::Task<std::string> CallOlderFunctionAsync(std::string a_strFunction, const HKeyValueData& a_data);

    // The diary's server side.
    engine::Task<std::string> GetBabyDataAsync(DateTime a_dtFrom, bool a_bFirstSync);
    engine::Task<std::string> UpdateBabyDataAsync(int64_t a_nBabyID, const HKeyValueData& a_param);
    engine::Task<std::string> UpdateUserDataExtraAsync(const HKeyValueData& a_param);
    engine::Task<std::string> GetDataListAsync(int64_t a_nBabyID, GET_DATA_TYPE a_dataType, DateTime a_dtFrom,
                                               bool a_bFirstSync);
    engine::Task<std::string> InsertMDDataListAsync(const HKeyValueData& a_dataList);
    engine::Task<std::string> InsertAdDataListAsync(const HKeyValueData& a_dataList);

    // Vaccine reviews (no common fields).
    engine::Task<std::string> GetVaccineBestReviewList();
    engine::Task<std::string> GetVaccineReviewList(int a_nPageIndex, std::string a_strOptions);
    engine::Task<std::string> WriteVaccineReview(std::string a_strData);
    engine::Task<std::string> DeleteVaccineReview(std::string a_strData);
    engine::Task<std::string> LikeVaccineReview(int64_t a_nReviewID);
    engine::Task<std::string> UnlikeVaccineReview(int64_t a_nReviewID);

    // The file server: plain, outside the offline bookkeeping; "" when offline or when nothing can be sent.
    engine::Task<std::string> UploadFileAsync(std::vector<UploadFileItem> a_ltFiles,
                                              std::string a_strDirName);
    engine::Task<std::string> UploadFileAsync(std::string a_strFileName, std::vector<uint8_t> a_byteImg,
                                              std::string a_strDirName);
    engine::Task<std::string> UploadFileAsync(std::string a_strLocalFilePath, std::string a_strDirName);
    engine::Task<std::string> DeleteFiles(std::string a_strFilePaths);

    // The assessment service (plain): the reply is the result code string.
    engine::Task<std::string> GetDiagnosisResultAsync(std::string a_strFeverData);

    // The public services (plain); "" at once while their host is not configured.
    void GetMaskMapWithPosCorona(double a_dLat, double a_dLng, StringCallback a_cb);
    void GetDustMap(std::string a_strBounds, StringCallback a_cb);
    void GetDustInfo(double a_dLat, double a_dLon, StringCallback a_cb);

    // Usage statistics in the signed-in user's diary ("REPORT_STATISTICS"). ReportStatistics returns at once
    // and runs ReportStatisticsAsync in the background; a report made before a sign-in waits for the diary.
    // Every tenth count starts an upload, which the data sync also runs at the end of its pass.
    void ReportStatistics(std::string a_strName, std::string a_strCategory, int a_nAmount);
    engine::Task<void> ReportStatisticsAsync(std::string a_strName, std::string a_strCategory, int a_nAmount);
    engine::Task<void> SyncStatisticsDataAsync();
    StatisticsQueue& statistics();

    // Statistics reports counted towards the next upload; 5 in every process, so the first upload comes
    // after five reports.
    int m_nAddedStatisticCount = 5;
    // The counter and the queue as a new process has them.
    void ResetStatisticsForTests();

    // The common fields, in order: pt, app_ver, api_ver.
    static void AddCommonFields(Dictionary& a_fields);

private:
    ApiManager() = default;

    engine::Task<void> LoginAsync(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted,
                                  StringCallback a_cb);
    static engine::Task<void> OnLoginResponseAsync(std::string a_strID, int32_t a_nUserNoAtStart,
                                                   std::string a_strReply, StringCallback a_cb);
    void OnlineLogin(std::string a_strID, std::string a_strPW, bool a_bIsPassEncrypted, StringCallback a_cb);
    static void OfflineLogin(const StringCallback& a_cb);
    engine::Task<void> LocalGuestLoginAsync(StringCallback a_cb);
    void OnSignUpGuestResponse(const std::string& a_strReply, const StringCallback& a_cb);

    // A callback-form call on "API_URL": encrypted POST, no failed-call list, a_cb(reply) when set.
    void CallServer(Dictionary a_fields, StringCallback a_cb);
    // A task-form call on "API_URL".
    engine::Task<std::string> CallServerAsync(const Dictionary& a_fields);
    // A plain callback-form call on a public service.
    void CallPublic(std::string a_strUrl, const Dictionary& a_fields, bool a_bPost, StringCallback a_cb);

    engine::Task<void> GetAdListAsync(StringCallback a_cb);
    engine::Task<void> UpdateDeviceInfoAsync();
    engine::Task<std::string> SendFilesAsync(std::string a_strUrl, Dictionary a_fields,
                                             std::vector<UploadFileItem> a_ltFiles, std::string a_strTrace);
    void MapCall(const char* a_szFunction, double a_dLat, double a_dLng, StringCallback a_cb, int a_nPage,
                 std::string a_jsonStrOptions);
    engine::Task<std::string> ReviewLikeCall(const char* a_szFunction, int64_t a_nReviewID);

    std::unique_ptr<StatisticsQueue> m_statistics;
};

}  // namespace vesko
