#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

namespace vesko::test {

class ScopedFixtureTexts;

// One call on the function endpoint as the server read it: its fields decrypted, in the order they came.
struct ApiCall {
    std::string function;                                     // the decrypted "f"
    std::vector<std::pair<std::string, std::string>> fields;  // every field, "f" included, decrypted
    bool encrypted = false;  // every value came under the field key (none in plain); set in the journal

    std::vector<std::string> Names() const;
    std::optional<std::string> Field(std::string_view a_name) const;
};

// The application's servers on a loopback server: the function endpoint ("API_URL", dispatching on the
// decrypted "f" to a per-test override or to the function's reply in tests/fixtures/server/), the file
// server ("FILE_API_URL": files kept under a folder of the test's own, each request checked against the
// session of its user number), the assessment service ("DIAGNOSIS_URL": scripted code strings) and the
// public mask-stock and air-quality services. Handlers run on the server's threads; everything here may be
// called from the test's thread at any time.
class AppServer {
public:
    using ApiHandler = std::function<ScriptedReply(const ApiCall&)>;
    enum class PublicService { MaskStock, DustMap, DustInfo };

    static constexpr const char* kFieldKey = "app-server-field-key";
    static constexpr const char* kAirToken = "0123456789abcdef0123456789abcdef01234567";
    static constexpr const char* kApiPath = "/api/";
    static constexpr const char* kFilePath = "/file/";
    // Stored files are read back with a GET of their address (FileUrl).
    static constexpr const char* kStoredFilesPrefix = "/Files/";
    static constexpr const char* kDiagnosisPath = "/diagnosis/";
    static constexpr const char* kNodePath = "/node/";
    static constexpr const char* kMaskPath = "/mask";
    static constexpr const char* kAirPath = "/air";
    static constexpr const char* kMaskStoresPath = "/mask/corona19-masks/v1/storesByGeo/json/";
    static constexpr const char* kDustMapPath = "/air/map/bounds/";
    static constexpr const char* kDustInfoPrefix = "/air/feed/geo:";

    explicit AppServer(LoopbackServer& a_server);
    // Stops the loopback server first: its handlers refer to this server, and a request still on its way
    // (a log upload from a worker, say) must not reach it once it is gone.
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    LoopbackServer& loopback() { return m_server; }

    // The packaged configuration with every server address, the public hosts, the air-quality token and the
    // field key pointing at this server (in "COMMON"; the mode sections no longer name them).
    // a_members replace or add further "COMMON" members (texts).
    std::string ConfigJson(const std::map<std::string, std::string>& a_members = {}) const;
    // A resources folder for FolderEngine: the packaged String, Data and Text folders with ConfigJson as the
    // configuration.
    void WriteResources(const std::filesystem::path& a_folder,
                        const std::map<std::string, std::string>& a_members = {}) const;

    // The function endpoint. An override answers every later call of that function.
    void Override(const std::string& a_strFunction, ScriptedReply a_reply);
    void Override(const std::string& a_strFunction, ApiHandler a_handler);
    void ClearOverride(const std::string& a_strFunction);
    // The fixture reply of the function; none for a function without one.
    static std::optional<std::string> DefaultReply(const std::string& a_strFunction);
    // tests/fixtures/server/<name>.txt without its last line break (the other services' default replies).
    static std::optional<std::string> FixtureText(const std::string& a_strName);
    // The journal of the function endpoint, in arrival order; only that function's calls with a name.
    std::vector<ApiCall> Calls() const;
    std::vector<ApiCall> Calls(std::string_view a_strFunction) const;

    // The log upload ("WriteLogs"): accepted ("<rc>1</rc>", the fixture's answer) or refused ("<rc>0</rc>")
    // from now on, and the decrypted "logData" of every call, in arrival order.
    void ScriptWriteLogs(bool a_bAccept);
    std::vector<std::string> LogBatches() const;

    // The consent update ("UpdateAdAgreeDate_V2"): accepted (rc 1, the fixture's answer), refused (rc -1) or
    // an empty body from now on, and the decrypted "agdt" and "agyn" of every call, in arrival order.
    enum class AdAgree { Accept, Refuse, Empty };
    void ScriptAdAgree(AdAgree a_answer);
    std::vector<std::pair<std::string, std::string>> AdAgreeCalls() const;

    // The file server. Uploads and deletes are refused unless "ssk" is the session of "uno".
    void SetSession(int a_nUserNo, std::string a_strSessionKey);
    const std::filesystem::path& FileRoot() const { return m_files.Path(); }
    // The address a stored file is reported under: the server's address + "/Files/" + directory + name. A GET
    // of that address answers the file's bytes (404 for none).
    std::string FileUrl(const std::string& a_strRelative) const;
    // The uploads from now on, in this order: true stores the files and answers their addresses, false
    // stores nothing and answers "<rc>1</rc>" without any "url"; every one after them is stored.
    void ScriptUploads(std::vector<bool> a_accept);

    // The assessment service answers the codes in order, the last one again and again.
    void ScriptDiagnosis(std::vector<std::string> a_codes);
    // The same with whole replies (an HTTP 500, a held reply for silence).
    void ScriptDiagnosisReplies(std::vector<ScriptedReply> a_replies);

    // The diary's server side kept per user number ("user_sn"), on once switched on: children and records
    // with server ids (from 1000 up, one counter). "GetBabyData_V2" and "GetDataList_V2" answer the rows
    // changed after "date_from" (all for ""); "UpdateBabyData_V2" stores the child, a negative "baby_id"
    // under a new id, and answers it as "update_data"; "InsertDataList_V2" stores each record, a local id
    // under a new one, and answers "result" mapping every sent id to its server id;
    // "UpdateUserDataExtra_V2" keeps the user's extra members; "InsertAdDataList_V2" keeps the events.
    // Overrides still win over the state. Rows are member texts by name.
    using Row = std::map<std::string, std::string>;
    void UseDiaryState();
    void AddDiaryChild(int a_nUserNo, Row a_row);
    void AddDiaryRecord(int a_nUserNo, Row a_row);
    std::vector<Row> DiaryChildren(int a_nUserNo) const;
    std::vector<Row> DiaryRecords(int a_nUserNo) const;
    Row DiaryExtra(int a_nUserNo) const;
    std::vector<Row> DiaryAdEvents(int a_nUserNo) const;

    void OverridePublic(PublicService a_service, ScriptedReply a_reply);
    // The same with a reply made per request (the token check still comes first).
    using PublicHandler = std::function<ScriptedReply(const RecordedRequest&)>;
    void OverridePublic(PublicService a_service, PublicHandler a_handler);

    // Accounts, on once a user is added: "Login_V2" answers rc 1 with data.user (the user's record with
    // "_id", "user_id", "pass" = the stored credential, "SessionKey") and data.DeviceNo when "pass" is the
    // password or "pass_encrypted" the credential, else rc -1; "SignUpGuest_V2" creates a guest
    // ("guest_id", "guest_pw", "_id") who can log in with that credential; "SignUp_V2" adds a member (rc -1
    // for a taken ID, -2 for a taken "email") who can log in with the password or the answered "pass"
    // credential; "ChangeToRegularMemeber_V2" makes the user of "user_sn" a member under the new ID, e-mail
    // and password (rc 0 unless "ssk" is the session the user's last login got); "ChangePW_V2" and
    // "ChangeEmail_V2" check the current password ("cur_pass", "pass"; rc -1) and change it or the e-mail
    // address (rc -2 for one another user has); "MemberLeave_V2" deletes the user of "user_id" when "ssk" is
    // that user's session (else rc 0). Overrides still win.
    struct LoginUser {
        int userNo = 0;
        std::string id;
        std::string password;
        std::string credential;
        Row record;  // further members of data.user
    };
    static constexpr int kDeviceNo = 4711;
    void AddLoginUser(LoginUser a_user);
    // The user as the server keeps it now; none once deleted.
    std::optional<LoginUser> FindLoginUser(const std::string& a_strID) const;

    // The clinic edition. "Login_Hospital_V2" answers rc 1 with data.user ("hpid", "SessionKey", "passwd" =
    // the credential) and data.DeviceNo for the clinic's password or credential, else rc -1;
    // "GetHospitalShare_V2" answers rc 1 without rows. On the node interface "app/launch" answers with or
    // without "appData" (app values with "USE_REPORT_STATS" "Y") and "app/stats/multiple" {"result": true}
    // or {"result": false}.
    struct Clinic {
        std::string hpid;
        std::string id;
        std::string password;
        std::string credential;
    };
    void AddClinic(Clinic a_clinic);
    static constexpr const char* kClinicAppValues =
        "<AppValues><USE_REPORT_STATS>Y</USE_REPORT_STATS><APP_LATEST_VER>2.0.0</APP_LATEST_VER></AppValues>";
    void ScriptClinicLaunch(bool a_bWithAppData);
    void ScriptClinicStatistics(bool a_bAccept);
    // The shares the server keeps for the clinics (AppServerClinic.cpp): "GetHospitalShare_V2" answers every
    // row whose "update_date" is later than "date_from" (all for ""), in the order they were added; a row
    // added again with its "_id" replaces the earlier one.
    void AddHospitalShare(Row a_row);
    // With the diary state on, every report record (type 5) that "InsertDataList_V2" stores gives or updates
    // one share row: "_id" (a share id of its own), "hpids" = data_5, "baby_id", "baby_name" and
    // "baby_birthday" from data_7, "data_id" = the report's server id, "update_date" = the server's change
    // time (one second past the last one at least, so that no change hides behind an earlier stamp) and
    // "share_data" {"baby_photo_url", "start_date" = data_1, "end_date" = data_2, "report_title" = data_3,
    // "json_data_url" = data_4}. Such a row goes to the clinics it lists and to every clinic it listed
    // before, so that a withdrawn clinic gets the row without its id.
    std::vector<Row> HospitalShares() const;
    // The records as an upload of the user's changed diary rows ("InsertDataList_V2") stores them, ids
    // given (a missing one gets a new id): a report among them shares as above.
    void UploadDiaryRecords(int a_nUserNo, std::vector<Row> a_rows);

    // The launch function's answers. Late and NoAnswer are held, so that a test on the virtual clock decides
    // when the answer comes: Late is a normal reply the test lets go (Release) once it has stepped its 3 s;
    // NoAnswer is never let go while the client waits, so its 10-second time-out answers first.
    enum class Launch { Normal, Maintenance, ErrMsg, Empty, Http500, Late, NoAnswer };
    static constexpr const char* kMaintenanceNotice = R"({"title":"Maintenance","text":"Back at 06:00"})";
    static constexpr const char* kStopMessage = "This version is no longer supported.";
    // The reply body of a variant ("" for Empty and Http500).
    static std::string LaunchBody(Launch a_variant);
    static ScriptedReply LaunchReply(Launch a_variant);
    // "AppLaunch" answers every later call so.
    void ScriptLaunch(Launch a_variant) { Override("AppLaunch", LaunchReply(a_variant)); }

    // "ReportStatistics" accepts (<rc>1</rc>) or refuses (<rc>0</rc>) its requests in this order, and
    // accepts every one after them.
    void ScriptStatistics(std::vector<bool> a_accept);
    // The decrypted "statData" of every "ReportStatistics" request, in arrival order.
    std::vector<std::string> StatisticsBatches() const;

    // Every request to one of the server's paths (no query), in arrival order.
    std::vector<RecordedRequest> RequestsTo(std::string_view a_path) const;
    std::vector<RecordedRequest> RequestsUnder(std::string_view a_prefix) const;

private:
    ScriptedReply ServeApi(const RecordedRequest& a_request);
    ScriptedReply ServeFiles(const RecordedRequest& a_request);
    ScriptedReply ServeStoredFile(const RecordedRequest& a_request);
    ScriptedReply ServeDiagnosis(const RecordedRequest& a_request);
    // The state's answer to a diary function; none for a function the state does not keep.
    std::optional<ScriptedReply> ServeDiary(const ApiCall& a_call);
    ScriptedReply ServePublic(PublicService a_service, const RecordedRequest& a_request);
    // The cipher check re-encrypts every value, so only the journal asks for it.
    ApiCall ReadCall(const RecordedRequest& a_request, bool a_bCheckCipher) const;
    // The path below the file root, when it stays inside it.
    std::optional<std::filesystem::path> InsideRoot(const std::filesystem::path& a_relative) const;

    LoopbackServer& m_server;
    TempDir m_files;
    std::filesystem::path m_root;  // m_files, resolved

    mutable std::mutex m_lock;
    std::map<std::string, ApiHandler> m_overrides;
    std::map<int, std::string> m_sessions;
    std::vector<bool> m_uploadScript;
    size_t m_nUploadNext = 0;
    std::vector<ScriptedReply> m_diagnosisReplies;
    size_t m_nDiagnosisNext = 0;
    std::map<PublicService, PublicHandler> m_public;
    struct DiaryUser {
        std::map<int64_t, Row> children;
        std::map<int64_t, Row> records;
        Row extra;
        std::vector<Row> adEvents;
    };
    bool m_bDiaryState = false;
    int64_t m_nNextServerId = 1000;
    std::map<int, DiaryUser> m_diary;
    std::optional<ScriptedReply> ServeAccounts(const ApiCall& a_call);
    // Under m_lock.
    ScriptedReply SignUpReply(const ApiCall& a_call);
    ScriptedReply ChangeToMemberReply(const ApiCall& a_call);
    ScriptedReply AccountChangeReply(const ApiCall& a_call);
    // Under m_lock.
    ScriptedReply HospitalShareReply(const ApiCall& a_call) const;
    void ShareReport(const Row& a_report);
    void StoreUploaded(DiaryUser& a_user, int64_t a_nId, Row a_row);
    std::vector<Row> m_hospitalShares;
    // Per derived share id: every clinic its report was ever shared with.
    std::map<std::string, std::vector<std::string>> m_shareAudience;
    std::map<std::string, std::string> m_shareOfReport;
    int64_t m_nNextShareId = 500001;
    std::string m_strLastShareStamp;
    std::vector<LoginUser> m_loginUsers;
    std::vector<Clinic> m_clinics;
    int m_nNextGuestNo = 9000;
};

// The configuration of an AppServer in place of the packaged one while it lives (the engine's afterwards).
class ScopedAppServerConfig {
public:
    explicit ScopedAppServerConfig(const AppServer& a_server,
                                   const std::map<std::string, std::string>& a_members = {});
    ~ScopedAppServerConfig();
    ScopedAppServerConfig(const ScopedAppServerConfig&) = delete;
    ScopedAppServerConfig& operator=(const ScopedAppServerConfig&) = delete;
    const std::filesystem::path& folder() const { return m_folder.Path(); }

private:
    TempDir m_folder;
    std::unique_ptr<ScopedFixtureTexts> m_texts;
};

}  // namespace vesko::test
