/*
 * Checks the clinic side's launch, sign-in, share download and statistics queue against a scripted
 * server that records what it receives. The tests step the fixture's world until a call has
 * finished, then compare the recorded requests and the values left in AppDataH, DataManager and
 * the clinic's database. AppDataH and ApiManagerH are shared singletons, so the fixture resets
 * them before and after each test. The tests at the end send nothing and check how reply texts,
 * database names and clinic numbers are derived.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/DBFeverH.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Log.h"
#include "tests/app/core/server/ApiManagerFixture.h"

using namespace vesko;
using vesko::test::AppServer;
using vesko::test::RecordedRequest;
using vesko::test::ScriptedReply;

namespace {

constexpr const char* kHpid = "H1100001";
constexpr const char* kClinicID = "clinic1";
constexpr const char* kClinicPW = "pw-typed";
// What a sign-in stores in place of the typed password; the two differ so that a test can tell
// which one was sent.
constexpr const char* kClinicCredential = "cred-h";

// Keeps the order of the request, so comparing with a list checks the order of the fields as well
// as their presence.
std::vector<std::string> NamesOf(const RecordedRequest& a_request) {
    std::vector<std::string> names;
    for (const auto& field : a_request.fields) names.push_back(field.first);
    return names;
}

class ApiManagerHTest : public vesko::test::ApiManagerFixture {
protected:
    ApiManagerHTest() {
        AppDataH::ResetForTests();
        api().ResetForTests();
        server.AddClinic({kHpid, kClinicID, kClinicPW, kClinicCredential});
    }
    ~ApiManagerHTest() override {
        // Drained before the resets, so that a job still running cannot write into the singletons
        // after they are cleared.
        world.engine.DrainWorkers();
        AppDataH::ResetForTests();
        ApiManagerH::current().ResetForTests();
    }
    static ApiManagerH& api() { return ApiManagerH::current(); }
    static AppDataH& clinic() { return AppDataH::current(); }

    struct Launch {
        int count = 0;
        std::optional<HKeyValueData> parsed;
        std::string text;
    };
    Launch RunLaunch() {
        // Shared with the callback, which may still hold it after a failed wait has returned from
        // here.
        auto launch = std::make_shared<Launch>();
        api().AppLaunch([launch](std::optional<HKeyValueData> a_parsed, std::string a_strText, std::any) {
            ++launch->count;
            launch->parsed = std::move(a_parsed);
            launch->text = std::move(a_strText);
        });
        EXPECT_TRUE(world.StepUntil([&] { return launch->count > 0; }));
        return *launch;
    }
    std::string Login(const std::string& a_strID, const std::string& a_strPW, bool a_bEncrypted) {
        return Run(
            [&](ApiManager::StringCallback a_cb) { api().Login(a_strID, a_strPW, a_bEncrypted, a_cb); });
    }
    void AwaitVoid(engine::Task<void> a_task) {
        auto done = std::make_shared<bool>(false);
        // The flag turns the end of the task into a condition that StepUntil can wait for while it
        // steps the world.
        engine::Spawn(std::move(a_task), [done] { *done = true; });
        EXPECT_TRUE(world.StepUntil([&] { return *done; }));
    }
    int QueueRows() {
        const auto rows = clinic().dbFever->GetListData("", false, "REPORT_STATISTICS");
        // -1 keeps a failed query apart from an empty queue, which counts 0.
        return rows ? static_cast<int>(rows->size()) : -1;
    }
};

// Nothing moves the date between the two launches, so the second must find the day already
// recorded: fly, flm and fld go from Y to N together.
TEST_F(ApiManagerHTest, TheLaunchSendsItsFlagsPlainAndASecondLaunchOfTheDaySendsNo) {
    server.ScriptClinicLaunch(false);
    RunLaunch();
    RunLaunch();
    const auto requests = server.RequestsTo(std::string(AppServer::kNodePath) + "app/launch");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(NamesOf(requests[0]), (std::vector<std::string>{"fly", "flm", "fld", "ptype", "app_ver"}));
    for (const char* flag : {"fly", "flm", "fld"}) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(requests[0].Field(flag), "Y");
        EXPECT_EQ(requests[1].Field(flag), "N");
    }
    EXPECT_EQ(requests[0].Field("app_ver"), "0.1.0");
}

// The launch without the data has to run first: the default "none" and the absent setting then
// prove that nothing was written, before the second launch fills both.
TEST_F(ApiManagerHTest, LaunchDataFillTheParentsAppValuesAndAreStoredOnlyWhenTheReplyCarriesThem) {
    server.ScriptClinicLaunch(false);
    const Launch without = RunLaunch();
    ASSERT_TRUE(without.parsed);
    EXPECT_EQ(without.parsed->ToKeyValueDataNode()->FindChild("result")->Value(), "1");
    EXPECT_EQ(DataManager::GetString("LATEST_RESPONSE_APPLAUNCH", "none"), "none");
    EXPECT_EQ(AppData::current().appValue.FindChild("USE_REPORT_STATS"), nullptr);

    server.ScriptClinicLaunch(true);
    const Launch with = RunLaunch();
    ASSERT_TRUE(with.parsed);
    EXPECT_EQ(DataManager::GetString("LATEST_RESPONSE_APPLAUNCH", ""), with.text);
    const HKeyValueDataNode* use = AppData::current().appValue.FindChild("USE_REPORT_STATS");
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->Value(), "Y");
    EXPECT_EQ(clinic().appValue.FindChild("USE_REPORT_STATS"), nullptr)
        << "the clinic controller fills its own";
}

TEST_F(ApiManagerHTest, AClinicSignInOpensTheClinicsDatabaseAndStoresTheLogin) {
    const std::string text = Login(kClinicID, kClinicPW, false);

    EXPECT_EQ(HKeyValueData::FromJsonString(text).ToKeyValueDataNode()->FindChild("rc")->Value(), "1");
    EXPECT_EQ(clinic().user.UserID, kHpid);
    EXPECT_EQ(clinic().user.UserNo, 1100001);
    EXPECT_EQ(clinic().user.SessionKey, std::string("sess-") + kHpid);
    ASSERT_TRUE(clinic().dbFever->IsInit());
    // The file is named after the hash of the clinic id, so clinics do not share a database.
    const std::filesystem::path file = world.engine.te().dataFolder() / (HUtil::MD5(kHpid) + ".bytes");
    EXPECT_EQ(clinic().dbFever->GetDBPath(), file.string());
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(clinic().dbFever->DBVersion(), 1);
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), kClinicID);
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), kClinicCredential);
    EXPECT_EQ(DataManager::GetDecryptedString("LATEST_RESPONSE_LOGIN"), text);
    EXPECT_EQ(DataManager::GetInt("DEVICE_NO", 0), AppServer::kDeviceNo);
    const auto calls = server.Calls("Login_Hospital_V2");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].encrypted);
    EXPECT_EQ(calls[0].Names(),
              (std::vector<std::string>{"f", "user_id", "pass", "dif", "pt", "app_ver", "api_ver"}));
    EXPECT_EQ(calls[0].Field("pt"), "100");
}

TEST_F(ApiManagerHTest, ARefusedClinicSignInStoresNothingAndALateReplyCallsNobody) {
    struct Row {
        const char* what;
        std::optional<std::string> body;  // none: the clinic table's refusal
        std::string expected;
    };
    // The last two rows answer rc 1 and carry a session key, so only the missing or empty clinic
    // id can be what stops the sign-in. The caller still gets the text inside the response
    // element.
    const Row rows[] = {
        {"wrong password", std::nullopt, "{\"rc\":\"-1\"}"},
        {"a record without the clinic's id",
         "<response>{\"rc\":\"1\",\"data\":{\"user\":{\"SessionKey\":\"s\"}}}</response>",
         "{\"rc\":\"1\",\"data\":{\"user\":{\"SessionKey\":\"s\"}}}"},
        {"an empty clinic id",
         "<response>{\"rc\":\"1\",\"data\":{\"user\":{\"hpid\":\"\",\"SessionKey\":\"s\"}}}</response>",
         "{\"rc\":\"1\",\"data\":{\"user\":{\"hpid\":\"\",\"SessionKey\":\"s\"}}}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without an override the server checks the password, and "wrong" does not match. That row
        // has to stay first, since nothing clears an override inside the loop.
        if (row.body) server.Override("Login_Hospital_V2", ScriptedReply{.body = *row.body});
        EXPECT_EQ(Login(kClinicID, "wrong", false), row.expected);
        EXPECT_EQ(clinic().user.UserID, "");
        EXPECT_FALSE(clinic().dbFever->IsInit());
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "");
    }
    server.ClearOverride("Login_Hospital_V2");

    Login(kClinicID, kClinicPW, false);
    HApiManager::DEBUG_MODE = true;  // the reply trace tells when the late reply was taken
    engine::LogCapture log;
    auto late =
        Start([&](ApiManager::StringCallback a_cb) { api().Login(kClinicID, kClinicPW, false, a_cb); });
    // Three rows, the good sign-in and the late one make 3 + 2 = 5 calls.
    ASSERT_TRUE(
        world.StepUntil([&] { return server.Calls("Login_Hospital_V2").size() == std::size(rows) + 2; }));
    ASSERT_TRUE(world.StepUntil([&] { return log.Contains("Login_Hospital_V2 Response =>"); }));
    // A callback could come some passes after the reply is taken, so a count of 0 proves something
    // only once the engine has had more time to run.
    world.engine.StepPasses(200);
    EXPECT_EQ(late->count, 0) << "a clinic was signed in when the reply came";
}

TEST_F(ApiManagerHTest, TheAutomaticSignInUsesTheStoredCredentialOrTheCachedPasswordOnce) {
    // First no stored id, then an id with neither password nor credential: both end in a refusal
    // without a request.
    EXPECT_EQ(Run([&](auto a_cb) { api().TryAutoLogin(a_cb); }), "<response>{\"rc\":\"-1\"}</response>");
    DataManager::SetEncryptedString("LAST_LOGIN_ID", kClinicID);
    EXPECT_EQ(Run([&](auto a_cb) { api().TryAutoLogin(a_cb); }), "<response>{\"rc\":\"-1\"}</response>");
    EXPECT_TRUE(server.Calls("Login_Hospital_V2").empty());

    // With no credential stored yet, the cached password is what gets sent; it must be empty
    // afterwards, so that a later attempt cannot use it again.
    clinic().DataCache.Tmp()["pass"].SetValue(std::string(kClinicPW));
    Run([&](auto a_cb) { api().TryAutoLogin(a_cb); });
    EXPECT_EQ(clinic().DataCache.Tmp()["pass"].Value(), "");
    EXPECT_EQ(clinic().user.UserID, kHpid);

    // Signed out again, because a reply that finds a clinic signed in calls nobody, and Run would
    // get no callback. The credential stored by the first sign-in remains and is what the second
    // one sends.
    clinic().user = AppDataH::UserData();
    Run([&](auto a_cb) { api().TryAutoLogin(a_cb); });
    const auto calls = server.Calls("Login_Hospital_V2");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Field("pass"), kClinicPW);
    EXPECT_FALSE(calls[0].Field("pass_encrypted"));
    EXPECT_EQ(calls[1].Field("pass_encrypted"), kClinicCredential);
    EXPECT_FALSE(calls[1].Field("pass"));
}

TEST_F(ApiManagerHTest, TheShareDownloadSendsTheClinicsSessionAndItsFromTime) {
    Login(kClinicID, kClinicPW, false);
    struct Row {
        DateTime from;
        bool first;
        const char* dateFrom;
        const char* firstSync;
    };
    // The smallest DateTime is sent as an empty text. The second row has one-digit parts to check
    // the padding: 8, 5, 9 becomes 08:05:09.
    const Row rows[] = {{DateTime::MinValue(), true, "", "1"},
                        {DateTime(2026, 12, 1, 8, 5, 9), false, "2026-12-01 08:05:09", "0"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dateFrom);
        const std::string reply = world.engine.Await(api().GetHospitalShareAsync(row.from, row.first));
        EXPECT_NE(HString::ParsingXml(reply, "response").Str().find("\"data_cnt\""), std::string::npos);
        const auto call = server.Calls("GetHospitalShare_V2").back();
        EXPECT_EQ(call.Names(), (std::vector<std::string>{"f", "user_id", "ssk", "date_from", "first_sync",
                                                          "pt", "app_ver", "api_ver"}));
        EXPECT_EQ(call.Field("user_id"), kHpid);
        EXPECT_EQ(call.Field("ssk"), std::string("sess-") + kHpid);
        EXPECT_EQ(call.Field("date_from"), row.dateFrom);
        EXPECT_EQ(call.Field("first_sync"), row.firstSync);
        EXPECT_EQ(call.Field("pt"), "100");
    }
}

TEST_F(ApiManagerHTest, AStatisticsBatchIsDeletedOnlyWhenTheNodeAcceptsIt) {
    struct Row {
        const char* what;
        std::optional<bool> accept;  // none: no reply
        int rowsLeft;
    };
    // The accepted row comes last, since the rows before it must leave both entries for it to
    // delete; the counts run 2, 2, 0.
    const Row rows[] = {{"refused", false, 2}, {"no reply", std::nullopt, 2}, {"accepted", true, 0}};
    Login(kClinicID, kClinicPW, false);
    clinic().appValue.SetChild("USE_REPORT_STATS", "Y");
    // Reporting only puts a row in the queue; the three requests counted below come from the three
    // syncs alone.
    AwaitVoid(api().ReportStatisticsAsync("ViewLoginH", "VIEW", 1));
    AwaitVoid(api().ReportStatisticsAsync("ViewReportH", "VIEW", 1));
    ASSERT_EQ(QueueRows(), 2);
    const std::string path = std::string(AppServer::kNodePath) + "app/stats/multiple";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An empty body plays the part of no reply.
        if (row.accept)
            server.ScriptClinicStatistics(*row.accept);
        else
            server.loopback().Reply(path, ScriptedReply{.body = ""});
        AwaitVoid(api().SyncStatisticsDataAsync());
        EXPECT_EQ(QueueRows(), row.rowsLeft);
    }
    const auto requests = server.RequestsTo(path);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(NamesOf(requests[0]), (std::vector<std::string>{"statData", "app_ver"}));
    EXPECT_NE(requests[0].Field("statData")->find("\"ViewLoginH\""), std::string::npos) << "sent plain";
}

TEST_F(ApiManagerHTest, StatisticsRepliesAreAcceptedOnATrueResultOnly) {
    struct Row {
        const char* reply;
        bool accepted;
    };
    // A text counts as true when it is "1" or "TRUE", not only the JSON value. A missing result,
    // an empty body and text that is not JSON are plain refusals and must not throw.
    const Row rows[] = {{"{\"result\":true}", true},
                        {"{\"result\":\"1\"}", true},
                        {"{\"result\":\"TRUE\"}", true},
                        {"{\"result\":false}", false},
                        {"{\"result\":\"0\"}", false},
                        {"{}", false},
                        {"", false},
                        {"not json", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        EXPECT_EQ(ApiManagerH::IsStatisticsAccepted(row.reply), row.accepted);
    }
}

TEST(DBFeverHTest, AnEmptyClinicIdNamesAFileByTheSecond) {
    // The clock is fixed so that the name can be computed: "_" and the time 20261218093000 are
    // hashed together, and one second later the text, and with it the name, differs.
    HTime::SetNow([] { return DateTime(2026, 12, 18, 9, 30, 0); });
    const std::string first = DBFeverH::GetDBFileName("");
    HTime::SetNow([] { return DateTime(2026, 12, 18, 9, 30, 1); });
    const std::string second = DBFeverH::GetDBFileName("");
    // Reset before the checks, so that the fixed clock is not left to later tests.
    HTime::ResetNow();
    EXPECT_EQ(first, HUtil::MD5("_20261218093000"));
    EXPECT_NE(first, second);
    EXPECT_EQ(DBFeverH::GetDBFileName(kHpid), HUtil::MD5(kHpid));
}

TEST(AppDataHTest, TheClinicsNumberIsItsIdAfterTheFirstLetter) {
    struct Row {
        const char* hpid;
        int userNo;
    };
    // What follows the first letter must be a number: H1100001 gives 1100001, while HX12 leaves
    // X12 and H leaves nothing, so both give 0. The id itself is kept in each case.
    const Row rows[] = {{"H1100001", 1100001}, {"HX12", 0}, {"H", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hpid);
        AppDataH::UserData user;
        user.FromDataString(std::string("{\"hpid\":\"") + row.hpid + "\",\"SessionKey\":\"s\"}");
        EXPECT_EQ(user.UserID, row.hpid);
        EXPECT_EQ(user.UserNo, row.userNo);
        EXPECT_EQ(user.SessionKey, "s");
    }
}

}  // namespace
