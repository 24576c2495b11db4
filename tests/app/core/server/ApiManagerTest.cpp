/*
 * Checks the requests the API object builds and how it treats replies, failures and offline mode,
 * against a loopback server that journals each call. A test starts a call either with a helper
 * that waits for the answer or with one that records when and how often the callback ran, then
 * compares the journal, the stored settings and the offline state. Methods that return a task are
 * wrapped to look like callback calls, so one table can drive both kinds. Offline mode and its
 * failure count outlive a single call, so loops that provoke failures reset both before each case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/app/core/server/ApiManagerFixture.h"
#include "tests/support/PacedFrame.h"

using namespace vesko;
using vesko::test::ApiCall;
using vesko::test::AppServer;
using vesko::test::Fields;
using vesko::test::ScriptedReply;

namespace {

using Call = std::function<void(ApiManager&, ApiManager::StringCallback)>;

// A task-form method as a call with a callback.
template <class F>
Call AsTask(F a_start) {
    // The starter is copied into the returned call, so a table row can be run after the expression
    // that built it is gone. The task's result goes to the callback when the task completes.
    return [a_start](ApiManager& a_api, ApiManager::StringCallback a_cb) {
        engine::Spawn(a_start(a_api), std::function<void(std::string)>(std::move(a_cb)));
    };
}

HKeyValueData Tree(const Fields& a_members) {
    HKeyValueData tree;
    // Members are added in list order, and the expected JSON texts depend on that order: name
    // before sex gives {"name":"Ara","sex":"1"}.
    for (const auto& [key, value] : a_members) tree.SetChild(key, value);
    return tree;
}

class ApiManagerTest : public vesko::test::ApiManagerFixture {
protected:
    // The journal's calls of the function since the given count of calls.
    std::vector<ApiCall> CallsSince(size_t a_nBefore) {
        std::vector<ApiCall> calls = server.Calls();
        // The mark is capped at the journal's size; an iterator past the end would be undefined
        // behaviour if the journal were shorter than expected.
        return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(a_nBefore, calls.size())), calls.end()};
    }
};

TEST_F(ApiManagerTest, EachServerFunctionSendsItsFieldsInOrderUnderTheFieldKey) {
    struct Row {
        const char* function;
        Call call;
        // The fields between "f" and the common ones, in sending order, since whole lists are
        // compared.
        Fields own;
        // False for the functions that send only "f" and their own fields.
        bool common = true;
    };
    const DateTime from(2026, 12, 1, 8, 0, 5);
    // User number, id and session key are not passed in by these calls; they come from the
    // signed-in user, so "77", "mina" and "sess-77-9f" show which of them each function adds.
    // Values passed as arguments differ from those wherever a mix-up could go unnoticed, as with
    // "newmom" and "mina2".
    const Row rows[] = {
        {"SignUp_V2",
         [](ApiManager& a, auto cb) {
             // The password holds a space, "&" and "=", characters with a meaning in form data; it
             // must arrive unaltered.
             a.SignUp("newmom", "p w&=1", "new@example.com", "kr", "010-1234-5678", cb);
         },
         {{"user_id", "newmom"},
          {"pass", "p w&=1"},
          {"email", "new@example.com"},
          {"country", "kr"},
          {"phone_num", "010-1234-5678"}}},
        {"SignUpGuest_V2",
         [](ApiManager& a, auto cb) { a.SignUpGuest("us", "000-0000-0000", cb); },
         {{"country", "us"}, {"phone_num", "000-0000-0000"}}},
        {"FindID_V2",
         [](ApiManager& a, auto cb) { a.FindID("new@example.com", cb); },
         {{"email", "new@example.com"}}},
        {"ResetPW_V2",
         [](ApiManager& a, auto cb) { a.ResetPW("newmom", "new@example.com", cb); },
         {{"user_id", "newmom"}, {"email", "new@example.com"}}},
        {"MemberLeave_V2",
         [](ApiManager& a, auto cb) { a.MemberLeave(cb); },
         {{"user_id", "mina"}, {"ssk", "sess-77-9f"}}},
        {"ChangePW_V2",
         [](ApiManager& a, auto cb) { a.ChangePW("old pw", "new pw", cb); },
         {{"user_id", "mina"},
          {"email", "mina@example.com"},
          {"cur_pass", "old pw"},
          {"new_pass", "new pw"}}},
        {"ChangeEmail_V2",
         [](ApiManager& a, auto cb) { a.ChangeEmail("cur pw", "other@example.com", cb); },
         {{"user_id", "mina"}, {"email", "other@example.com"}, {"pass", "cur pw"}}},
        {"ChangeToRegularMemeber_V2",
         [](ApiManager& a, auto cb) { a.ChangeToRegularMemeber("mina2", "pw2", "m2@example.com", cb); },
         {{"user_sn", "77"},
          {"user_id", "mina2"},
          {"pass", "pw2"},
          {"email", "m2@example.com"},
          {"ssk", "sess-77-9f"}}},
        {"UpdateAdAgreeDate_V2",
         AsTask([](ApiManager& a) { return a.UpdateAdAgreeDateAsync("2026-12-18 09:00:00", false); }),
         {{"user_id", "mina"},
          {"user_sn", "77"},
          {"ssk", "sess-77-9f"},
          {"agdt", "2026-12-18 09:00:00"},
          {"agyn", "N"}}},
        {"GetBoardList_V3", [](ApiManager& a, auto cb) { a.GetBoardList(cb); }, {{"locale", "kr"}}},
        {"AddBoardViewCount_V2",
         [](ApiManager& a, auto cb) { a.AddBoardViewCount("12", cb); },
         {{"_id", "12"}}},
        {"GetDiagnosisList_V2",
         [](ApiManager& a, auto cb) { a.GetDiagnosisList(cb); },
         {{"date", "2026-12-18"}}},
        {"GetNoticeList_V2",
         [](ApiManager& a, auto cb) { a.GetNoticeList(cb); },
         {{"os", "A"}, {"country", "kr"}}},
        {"GetFeverMap_V2", [](ApiManager& a, auto cb) { a.GetFeverMap(cb); }, {}},
        {"GetHospitalMapWithPosCorona19_V2",
         [](ApiManager& a, auto cb) {
             // The callback stands between the position and the page, so page and options follow
             // it here but precede nothing in the request. Coordinates go out as plain decimal
             // text without padding, 126.978 as "126.978".
             a.GetHospitalMapWithPosCorona(37.5665, 126.978, cb, 2, R"({"night":"1"})");
         },
         {{"lat", "37.5665"}, {"lng", "126.978"}, {"page", "2"}, {"options", R"({"night":"1"})"}}},
        {"GetPharmacyMapWithPos_V2",
         [](ApiManager& a, auto cb) { a.GetPharmacyMap(35.1, 129.04, cb, 1, ""); },
         {{"lat", "35.1"}, {"lng", "129.04"}, {"page", "1"}, {"options", ""}}},
        {"GetRespHospitalMapWithPos_V2",
         [](ApiManager& a, auto cb) { a.GetRespHospitalMapWithPos(-33.5, 151.25, cb, 3, "{}"); },
         {{"lat", "-33.5"}, {"lng", "151.25"}, {"page", "3"}, {"options", "{}"}}},
        {"GetBabyData_V2",
         AsTask([](ApiManager& a) { return a.GetBabyDataAsync(DateTime::MinValue(), true); }),
         {{"user_sn", "77"}, {"ssk", "sess-77-9f"}, {"date_from", ""}, {"first_sync", "1"}}},
        {"GetBabyData_V2",
         AsTask([from](ApiManager& a) { return a.GetBabyDataAsync(from, false); }),
         {{"user_sn", "77"},
          {"ssk", "sess-77-9f"},
          {"date_from", "2026-12-01 08:00:05"},
          {"first_sync", "0"}}},
        {"UpdateBabyData_V2",
         AsTask([](ApiManager& a) {
             // A negative child number is sent with its sign, and the tree travels as JSON text
             // inside a single field.
             return a.UpdateBabyDataAsync(-3, Tree({{"name", "Ara"}, {"sex", "1"}}));
         }),
         {{"user_sn", "77"},
          {"ssk", "sess-77-9f"},
          {"baby_id", "-3"},
          {"data", R"({"name":"Ara","sex":"1"})"}}},
        {"UpdateUserDataExtra_V2",
         AsTask([](ApiManager& a) {
             return a.UpdateUserDataExtraAsync(Tree({{"hospital", "5"}}));
         }),
         {{"user_sn", "77"}, {"user_id", "mina"}, {"ssk", "sess-77-9f"}, {"data", R"({"hospital":"5"})"}}},
        {"GetDataList_V2",
         AsTask([from](ApiManager& a) {
             // The data type is sent as its number, "2" for this enumerator, and the date with
             // zero-padded parts, so 8:00:05 becomes "08:00:05".
             return a.GetDataListAsync(12, ApiManager::GET_DATA_TYPE::DATA_TYPE_REDUCER, from, false);
         }),
         {{"app_code", "100"},
          {"user_sn", "77"},
          {"ssk", "sess-77-9f"},
          {"baby_id", "12"},
          {"data_type", "2"},
          {"date_from", "2026-12-01 08:00:05"},
          {"first_sync", "0"}}},
        {"InsertDataList_V2",
         AsTask([](ApiManager& a) {
             // "is_test" follows the test-mode option, which is off here; the next test switches
             // it on and expects "1".
             return a.InsertMDDataListAsync(Tree({{"-4", "x"}}));
         }),
         {{"app_code", "100"},
          {"user_sn", "77"},
          {"ssk", "sess-77-9f"},
          {"is_test", "0"},
          {"data_list", R"({"-4":"x"})"}}},
        {"GetAdList_V3",
         [](ApiManager& a, auto cb) { a.GetAdList(cb); },
         {{"country", "jp"},
          {"os", "a"},
          {"pt", "10"},
          {"ad_type_max", "100"},
          {"app_ver", "0.1.0"},
          {"api_ver", "1"}},
         false},
        {"InsertAdDataList_V2",
         AsTask([](ApiManager& a) {
             // This call identifies the user by number only and sends no session key.
             return a.InsertAdDataListAsync(Tree({{"7", "3"}}));
         }),
         {{"user_sn", "77"}, {"ad_view_cnt_list", R"({"7":"3"})"}}},
        {"WriteDoc_GB_V2",
         AsTask([](ApiManager& a) {
             return a.WriteDocGBAsync("dev_report", Tree({{"title", "t"}}));
         }),
         {{"board_id", "dev_report"},
          {"data", R"({"title":"t"})"},
          {"user_sn", "77"},
          {"ssk", "sess-77-9f"}}},
        {"GetVaccineBestReviewList_V2",
         AsTask([](ApiManager& a) { return a.GetVaccineBestReviewList(); }),
         {},
         false},
        {"GetVaccineReviewList_V2",
         AsTask([](ApiManager& a) { return a.GetVaccineReviewList(3, R"({"v":"2"})"); }),
         {{"page", "3"}, {"options", R"({"v":"2"})"}},
         false},
        {"WriteVaccineReview_V2",
         AsTask([](ApiManager& a) { return a.WriteVaccineReview(R"({"text":"ok"})"); }),
         {{"uid", "mina"}, {"ssk", "sess-77-9f"}, {"data", R"({"text":"ok"})"}},
         false},
        {"DeleteVaccineReview_V2",
         AsTask([](ApiManager& a) { return a.DeleteVaccineReview(R"({"review_id":"4"})"); }),
         {{"uid", "mina"}, {"ssk", "sess-77-9f"}, {"data", R"({"review_id":"4"})"}},
         false},
        {"LikeVaccineReview_V2",
         AsTask([](ApiManager& a) { return a.LikeVaccineReview(9); }),
         {{"uid", "mina"}, {"ssk", "sess-77-9f"}, {"data", R"({"review_id":"9","user_sn":"77"})"}},
         false},
        {"UnlikeVaccineReview_V2",
         AsTask([](ApiManager& a) { return a.UnlikeVaccineReview(10); }),
         {{"uid", "mina"}, {"ssk", "sess-77-9f"}, {"data", R"({"review_id":"10","user_sn":"77"})"}},
         false},
    };
    // Different from the "kr" expected in other rows, so the ad list's "jp" shows that its country
    // comes from the device.
    device().locale = "jp";
    // The request trace checked below is written in this mode. The checks need it on, both to find
    // the function name and to show that field values stay out.
    HApiManager::DEBUG_MODE = true;
    engine::LogCapture log;
    for (const auto& row : rows) {
        // The journal grows through the whole loop, and "GetBabyData_V2" occurs in two rows, so a
        // lookup by function name would not single out this call.
        const size_t before = server.Calls().size();
        const std::string reply = Run([&](ApiManager::StringCallback a_cb) { row.call(api(), a_cb); });
        EXPECT_EQ(reply, AppServer::DefaultReply(row.function).value_or("(none)"))
            << row.function << ": the reply is handed over unchanged";
        const auto calls = CallsSince(before);
        ASSERT_EQ(calls.size(), 1u) << row.function;
        // The function name leads, the row's own fields follow, and the common fields are put in
        // by the fixture's helper if the row has them.
        Fields expected{{"f", row.function}};
        for (const auto& field : row.own) expected.push_back(field);
        if (row.common) expected = WithCommon(expected);
        EXPECT_EQ(calls[0].fields, expected) << row.function;
        EXPECT_TRUE(calls[0].encrypted) << row.function << ": every value under the field key";
        EXPECT_TRUE(log.Contains(std::string(row.function) + " Request =>")) << row.function;
        for (const auto& [name, value] : row.own) {
            // Values shorter than four characters, such as "1" or "kr", could turn up in a trace
            // by coincidence, so only longer ones are searched for.
            if (value.size() >= 4) {
                EXPECT_FALSE(log.Contains(value)) << row.function << ": " << name << " traced";
            }
        }
    }
    EXPECT_FALSE(log.Contains("<response>")) << "no reply body traced";
    EXPECT_FALSE(world.fake().offline.OFFLINE_MODE);
}

TEST_F(ApiManagerTest, TheTestModeAndTheSignedInUserAreReadWhenTheCallIsBuilt) {
    // Both the option and the user change after the fixture has set up the API object; a value
    // remembered from then would still show "0" or "77" in the request.
    AppData::current().option.SetIsTestMode(true);
    SignIn(-1, "", "");
    const std::string reply = Run([&](auto cb) {
        engine::Spawn(api().InsertMDDataListAsync(Tree({})), std::function<void(std::string)>(cb));
    });
    EXPECT_FALSE(reply.empty());
    const auto calls = server.Calls("InsertDataList_V2");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Field("is_test"), "1");
    EXPECT_EQ(calls[0].Field("user_sn"), "-1");
    EXPECT_EQ(calls[0].Field("ssk"), "");
    EXPECT_EQ(calls[0].Field("data_list"), "{}");
}

TEST_F(ApiManagerTest, ALargeRecordListArrivesWhole) {
    HKeyValueData rows;
    // The values alone make 200 x 200 = 40000 characters, and keys and punctuation push the text
    // over the limit asserted below. Neighbouring rows use different letters, so a lost or
    // repeated stretch would change the comparison.
    for (int i = 1; i <= 200; ++i)
        rows.SetChild(std::to_string(-i), std::string(200, static_cast<char>('a' + i % 26)));
    const std::string json = rows.ToJsonString();
    ASSERT_GT(json.size(), 40000u);
    EXPECT_FALSE(Run([&](auto cb) {
                     engine::Spawn(api().InsertMDDataListAsync(rows), std::function<void(std::string)>(cb));
                 }).empty());
    const auto calls = server.Calls("InsertDataList_V2");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Field("data_list"), json);
}

TEST_F(ApiManagerTest, OfflineEveryFormAnswersEmptyAtOnceWithoutARequest) {
    struct Case {
        const char* name;
        Call call;
        // True where the callback must run before the call returns. Task forms are only required
        // to answer within the two passes stepped below.
        bool callbackForm;
    };
    const Case cases[] = {
        {"notice list", [](ApiManager& a, auto cb) { a.GetNoticeList(cb); }, true},
        {"ad list (before the locale)", [](ApiManager& a, auto cb) { a.GetAdList(cb); }, true},
        {"view count", [](ApiManager& a, auto cb) { a.AddBoardViewCount("5", cb); }, true},
        {"mask stock", [](ApiManager& a, auto cb) { a.GetMaskMapWithPosCorona(37.5, 127, cb); }, true},
        {"dust map", [](ApiManager& a, auto cb) { a.GetDustMap("1,2,3,4", cb); }, true},
        {"launch",
         [](ApiManager& a, auto cb) {
             // The launch callback takes an object as a second argument; it is dropped here to fit
             // the common shape.
             a.AppLaunch([cb](std::string a_strReply, std::any) { cb(a_strReply); });
         },
         true},
        {"children", AsTask([](ApiManager& a) { return a.GetBabyDataAsync(DateTime::MinValue(), true); }),
         false},
        {"assessment", AsTask([](ApiManager& a) { return a.GetDiagnosisResultAsync("{}"); }), false},
        {"upload", AsTask([](ApiManager& a) {
             return a.UploadFileAsync("a.jpg", {1, 2, 3}, "PHOTO");
         }),
         false},
        {"delete", AsTask([](ApiManager& a) { return a.DeleteFiles("./Files/PHOTO/a.jpg"); }), false},
    };
    world.fake().offline.OFFLINE_MODE = true;
    device().holdLocale = true;  // an answer that waited for the locale would come too late
    for (const auto& c : cases) {
        // The recorder keeps the number of answers and the last one, so a second answer or a
        // leftover text would show as well as a missing one.
        std::shared_ptr<Answers> answers = Start([&](auto cb) { c.call(api(), cb); });
        if (c.callbackForm) {
            EXPECT_TRUE(answers->beforeReturn) << c.name << ": the callback runs inside the call";
        }
        world.engine.StepPasses(2);
        EXPECT_EQ(answers->count, 1) << c.name;
        EXPECT_EQ(answers->last, "") << c.name;
    }
    // With the locale available again, a request that had merely been waiting for it would go out
    // in the next passes and be counted.
    device().holdLocale = false;
    world.engine.StepPasses(5);
    EXPECT_EQ(server.loopback().RequestCount(), 0u);
    EXPECT_EQ(world.fake().strings.count("PlayerPrefList/FAILED_CALL_LIST"), 0u)
        << "these calls keep no failed-call list";
}

TEST_F(ApiManagerTest, ErrorAndEmptyRepliesSwitchOfflineButTheFileServerNever) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        // The state after one call and after two, because a single empty reply must not switch yet
        // while the second in a row must.
        bool offlineAfterFirst;
        bool offlineAfterSecond;
    };
    const Case cases[] = {
        {"an HTTP error is the server's answer, not offline", {500, "oops"}, false, false},
        {"the second empty reply switches", {200, ""}, false, true},
        {"a reply is no change", {200, "<response>{\"rc\":\"-1\"}</response>"}, false, false},
    };
    for (const auto& c : cases) {
        world.fake().offline.OFFLINE_MODE = false;
        // The count of failures carries over between calls; left from an earlier case, it would
        // make the first empty reply look like the second.
        world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR = 0;
        server.Override("GetNoticeList_V2", c.reply);
        Run([&](auto cb) { api().GetNoticeList(cb); });
        EXPECT_EQ(world.fake().offline.OFFLINE_MODE.load(), c.offlineAfterFirst) << c.name;
        // An offline client answers without a request, so a repeat is only meaningful while it is
        // still online.
        if (!c.offlineAfterFirst) Run([&](auto cb) { api().GetNoticeList(cb); });
        EXPECT_EQ(world.fake().offline.OFFLINE_MODE.load(), c.offlineAfterSecond) << c.name;
    }

    // Two passes with empty bodies, each with an upload and a delete, would be more than enough to
    // switch if these replies were counted.
    const ScriptedReply fileReplies[] = {{500, "oops"}, {200, ""}, {200, ""}};
    world.fake().offline.OFFLINE_MODE = false;
    world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR = 0;
    for (const auto& reply : fileReplies) {
        server.loopback().Reply(AppServer::kFilePath, reply);
        Run([&](auto cb) {
            engine::Spawn(api().UploadFileAsync("a.jpg", {1, 2}, "PHOTO"),
                          std::function<void(std::string)>(cb));
        });
        Run([&](auto cb) {
            engine::Spawn(api().DeleteFiles("./Files/PHOTO/a.jpg"), std::function<void(std::string)>(cb));
        });
    }
    // Three passes with two calls each: every call reached the server, which also shows that none
    // was cut short by offline mode.
    EXPECT_EQ(server.RequestsTo(AppServer::kFilePath).size(), 6u);
    EXPECT_FALSE(world.fake().offline.OFFLINE_MODE) << "file-server replies never switch offline mode";
    // The count stays at 0, so file-server trouble does not bring the next API failure closer to
    // the switch either.
    EXPECT_EQ(world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR.load(), 0);
}

TEST_F(ApiManagerTest, ATimeOutAnswersTheTimeoutTextAndSwitchesOffline) {
    ScriptedReply silent{200, "late"};
    // The server receives the request but keeps its answer back, which leaves the client's own
    // time-out as the only way to finish.
    silent.hold = true;
    server.Override("GetFeverMap_V2", silent);
    auto answers = Start([&](auto cb) { api().GetFeverMap(cb); });
    // Time is stepped only once the request is known to have arrived, so that a slow connection is
    // not mistaken for the wait.
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; }));
    vesko::test::StepSecondsWhileHeld(world.engine.te(), 9.5);
    EXPECT_EQ(answers->count, 0) << "no answer before the 10 s time-out";
    // 9.5 + 0.7 = 10.2 seconds, just past the limit. The two steps enclose the time-out from both
    // sides.
    vesko::test::StepSecondsWhileHeld(world.engine.te(), 0.7);
    EXPECT_EQ(answers->count, 1);
    EXPECT_EQ(answers->last, "Error : Request timeout.");
    EXPECT_TRUE(world.fake().offline.OFFLINE_MODE);
    // The held reply is let go after the checks, so the server is not left with an open request.
    server.loopback().Release();
}

TEST_F(ApiManagerTest, LaunchFlagsCompareTheStoredDatesAndAreStoredBeforeSending) {
    // The last three members are the expected flags, "1" where the stored year, month or day is
    // missing or differs from today.
    struct Case {
        const char* name;
        std::map<std::string, std::string> stored;
        const char* fly;
        const char* flm;
        const char* flt;
    };
    // Month and day are stored with the year in front, so each comparison stands alone. For "a new
    // month", "202611" against "202612" and "20261130" against "20261218" give "1" twice, while
    // the year "2026" matches and gives "0".
    const Case cases[] = {
        {"missing settings", {}, "1", "1", "1"},
        {"same day",
         {{"LAST_LAUNCH_YEAR", "2026"}, {"LAST_LAUNCH_MONTH", "202612"}, {"LAST_LAUNCH_DAY", "20261218"}},
         "0",
         "0",
         "0"},
        {"another day of the month",
         {{"LAST_LAUNCH_YEAR", "2026"}, {"LAST_LAUNCH_MONTH", "202612"}, {"LAST_LAUNCH_DAY", "20261217"}},
         "0",
         "0",
         "1"},
        {"a new month",
         {{"LAST_LAUNCH_YEAR", "2026"}, {"LAST_LAUNCH_MONTH", "202611"}, {"LAST_LAUNCH_DAY", "20261130"}},
         "0",
         "1",
         "1"},
        {"only the day missing",
         {{"LAST_LAUNCH_YEAR", "2026"}, {"LAST_LAUNCH_MONTH", "202612"}},
         "0",
         "0",
         "1"},
    };
    ScriptedReply held{200, "ok"};
    // With the reply held, the settings read right after the call cannot have been written by its
    // handling.
    held.hold = true;
    server.Override("AppLaunch", held);
    for (const auto& c : cases) {
        // The previous case stored today's values; without the deletion the cases with missing
        // settings would find them.
        for (const char* key : {"LAST_LAUNCH_YEAR", "LAST_LAUNCH_MONTH", "LAST_LAUNCH_DAY"})
            DataManager::DeleteKey(key);
        for (const auto& [key, value] : c.stored) DataManager::SetString(key, value);
        bool answered = false;
        api().AppLaunch([&](std::string, std::any) { answered = true; });
        EXPECT_EQ(DataManager::GetString("LAST_LAUNCH_YEAR"), "2026")
            << c.name << ": stored before the reply";
        EXPECT_EQ(DataManager::GetString("LAST_LAUNCH_MONTH"), "202612") << c.name;
        EXPECT_EQ(DataManager::GetString("LAST_LAUNCH_DAY"), "20261218") << c.name;
        // The journal entry is read only after the request has arrived; the call itself returns
        // earlier.
        ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; })) << c.name;
        const ApiCall call = server.Calls("AppLaunch").back();
        EXPECT_EQ(call.fields,
                  WithCommon({{"f", "AppLaunch"}, {"fly", c.fly}, {"flm", c.flm}, {"flt", c.flt}}))
            << c.name;
        server.loopback().Release();
        ASSERT_TRUE(world.StepUntil([&] { return answered; })) << c.name;
    }
    // The launches below must be answered without a release, so the held reply has to go first.
    server.ClearOverride("AppLaunch");

    // Two launches on the same day: the second sends three zeros.
    for (const char* key : {"LAST_LAUNCH_YEAR", "LAST_LAUNCH_MONTH", "LAST_LAUNCH_DAY"})
        DataManager::DeleteKey(key);
    // Starts from deleted settings: the first launch finds nothing stored and the second finds
    // what the first one wrote.
    for (int launch = 0; launch < 2; ++launch) {
        bool answered = false;
        api().Init([&](std::string, std::any) { answered = true; });
        ASSERT_TRUE(world.StepUntil([&] { return answered; }));
    }
    const auto launches = server.Calls("AppLaunch");
    ASSERT_GE(launches.size(), 2u);
    // The journal still holds the launches of the cases above, so the two new ones are taken from
    // its end.
    EXPECT_EQ(launches[launches.size() - 2].Field("flt"), "1");
    EXPECT_EQ(launches.back().Field("fly"), "0");
    EXPECT_EQ(launches.back().Field("flm"), "0");
    EXPECT_EQ(launches.back().Field("flt"), "0");
}

TEST_F(ApiManagerTest, LaunchLoadsAppValuesOnlyFromAReplyWithAResponse) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        // "9.9.9" means the values set before the call were left alone, "0.1.0" that the reply was
        // loaded.
        const char* latestAfter;
    };
    const Case cases[] = {
        {"the fixture reply", {200, *AppServer::DefaultReply("AppLaunch")}, "0.1.0"},
        {"an empty reply", {200, ""}, "9.9.9"},
        {"an error", {503, "busy"}, "9.9.9"},
        {"an empty response element", {200, "<response></response>"}, "9.9.9"},
        {"no wrapper", {200, R"({"rc":"1"})"}, "9.9.9"},
    };
    for (const auto& c : cases) {
        // The list contains empty and failed replies; a switch to offline would make the next
        // launch answer without reaching the server.
        world.fake().offline.OFFLINE_MODE = false;
        world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR = 0;
        AppData::current().appValue.FromDataString(
            "<AppValues><APP_LATEST_VER>9.9.9</APP_LATEST_VER></AppValues>");
        server.Override("AppLaunch", c.reply);
        // A marker that no reply uses, because an empty text is a valid answer and could not tell
        // "answered" from "still waiting".
        std::string got = "(none)";
        // Holds a value beforehand, so finding it empty afterwards proves that the callback was
        // handed an empty object.
        std::any object = 5;
        api().AppLaunch([&](std::string a_strReply, std::any a_obj) {
            got = std::move(a_strReply);
            object = a_obj;
        });
        ASSERT_TRUE(world.StepUntil([&] { return got != "(none)"; })) << c.name;
        // For error statuses the text handed over is not compared with the body; the case only
        // requires an answer and unchanged app values.
        if (c.reply.status < 400) {
            EXPECT_EQ(got, c.reply.body) << c.name;
        }
        EXPECT_FALSE(object.has_value()) << c.name << ": no user object";
        EXPECT_EQ(AppData::current().appValue.AppLatestVer, c.latestAfter) << c.name;
    }
}

TEST_F(ApiManagerTest, AViewCountWithoutAPositiveIdAnswersEmptyAtOnceAndSendsNothing) {
    // "3x" shows that the whole text has to be a number, not just its beginning; zero and negative
    // numbers are refused as well.
    for (const char* id : {"0", "-1", "x", "", "3x"}) {
        auto answers = Start([&](auto cb) { api().AddBoardViewCount(id, cb); });
        EXPECT_TRUE(answers->beforeReturn) << id;
        EXPECT_EQ(answers->last, "") << id;
    }
    world.engine.StepPasses(5);
    EXPECT_EQ(server.loopback().RequestCount(), 0u);
    // A leading blank passes the number check, but the check does not rewrite the text: the server
    // gets " 8", not "8".
    EXPECT_FALSE(Run([&](auto cb) { api().AddBoardViewCount(" 8", cb); }).empty());
    ASSERT_EQ(server.Calls("AddBoardViewCount_V2").size(), 1u);
    EXPECT_EQ(server.Calls("AddBoardViewCount_V2")[0].Field("_id"), " 8") << "the id text goes as given";
}

TEST_F(ApiManagerTest, SignUpWithoutIdOrPasswordSendsNothingAndAnswersAFailureAtOnce) {
    // Either part missing is enough to stop the call, so each is left out alone and then both
    // together.
    const std::pair<const char*, const char*> cases[] = {{"newmom", ""}, {"", "pw"}, {"", ""}};
    std::vector<std::shared_ptr<Answers>> answersSeen;
    for (const auto& [id, pw] : cases) {
        auto answers = Start([&](auto cb) { api().SignUp(id, pw, "a@example.com", "kr", "010", cb); });
        EXPECT_TRUE(answers->beforeReturn);
        answersSeen.push_back(answers);
    }
    // A call made afterwards has its answer once anything sent before it would have arrived.
    Run([&](auto cb) { api().FindID("a@example.com", cb); });
    world.engine.StepPasses(5);
    for (const auto& answers : answersSeen) {
        // Checked again after the passes: the answer given inside the call must remain the only
        // one.
        EXPECT_EQ(answers->count, 1);
        EXPECT_EQ(answers->last, "");
    }
    // The single journal entry is the later FindID call.
    EXPECT_EQ(server.Calls().size(), 1u);
    EXPECT_TRUE(server.Calls("SignUp_V2").empty());
}

TEST_F(ApiManagerTest, DeviceInfoUpdateSendsBothCallsUnlessNobodyIsSignedIn) {
    // User number 0 stands for nobody signed in, while -1 with an id and a key, used further down,
    // does send.
    SignIn(0, "", "");
    api().UpdateDeviceInfo();
    // The update has no callback to wait for. This later call serves as a marker: once it is
    // answered and is the only entry, the update sent nothing.
    Run([&](auto cb) { api().GetFeverMap(cb); });
    world.engine.StepPasses(5);
    EXPECT_EQ(server.Calls().size(), 1u) << "nobody signed in";

    SignIn(-1, "guest", "gk");
    DataManager::SetPushToken("push-token-1");
    DataManager::SetBool("MARKETING_AGREE_YN", true);
    // The first reply is held: the second call goes without waiting for it.
    ScriptedReply held{200, "<rc>1</rc><DeviceNo>5</DeviceNo>"};
    held.hold = true;
    server.Override("UpdateDeviceInfo", held);
    api().UpdateDeviceInfo();
    // Three entries are the marker call and both updates. One held reply together with the second
    // update in the journal shows that the two do not run one after the other.
    ASSERT_TRUE(
        world.StepUntil([&] { return server.Calls().size() == 3 && server.loopback().HeldCount() == 1; }));
    const ApiCall first = server.Calls("UpdateDeviceInfo").at(0);
    const ApiCall second = server.Calls("UpdateDeviceInfo_V2").at(0);
    EXPECT_TRUE(first.encrypted && second.encrypted);
    // The first call uses its own field list, with "uid" and the device details as JSON in "dif";
    // only the second carries the common fields.
    EXPECT_EQ(first.Names(),
              (std::vector<std::string>{"f", "uid", "ssk", "dif", "pt", "app_ver", "api_ver"}));
    EXPECT_EQ(first.Field("uid"), "guest");
    EXPECT_EQ(first.Field("ssk"), "gk");
    const std::string dif = first.Field("dif").value_or("");
    // The details are parsed and not compared as text, so other members may be present or change
    // without breaking this check.
    EXPECT_EQ(HKeyValueData::FromJsonString(dif).FindChild("Country")->Value(), device().locale);
    EXPECT_EQ(second.fields, WithCommon({{"f", "UpdateDeviceInfo_V2"},
                                         {"user_sn", "-1"},
                                         {"os", "aos"},
                                         {"device_token", "push-token-1"},
                                         {"is_ad_agree", "Y"}}));
    // The second call's fixture reply (device 41) is handled while the first is still held.
    ASSERT_TRUE(world.StepUntil([&] { return DataManager::GetDeviceNo() == 41; }));
    server.loopback().Release();
    // Both replies write the same setting and the one handled last wins, so 41 is replaced by 5
    // once the first call's reply is released.
    ASSERT_TRUE(world.StepUntil([&] { return DataManager::GetDeviceNo() == 5; }));
}

TEST_F(ApiManagerTest, DeviceInfoRepliesStoreTheDeviceNumberOnlyWithResultOne) {
    struct Case {
        const char* reply;
        int deviceNoAfter;
    };
    // The number is stored only when rc is 1 and DeviceNo is present and numeric. Any 3 in this
    // table is the value set before the call, so it means that nothing was stored.
    const Case cases[] = {
        {"<rc>1</rc><DeviceNo>5</DeviceNo>", 5},
        {"<rc>0</rc><DeviceNo>6</DeviceNo>", 3},
        {"<rc>-1</rc>", 3},
        {"<DeviceNo>6</DeviceNo>", 3},
        {"<rc>1</rc>", 3},
        {"<rc>1</rc><DeviceNo>six</DeviceNo>", 3},
        {"", 3},
    };
    SignIn(77, "mina", "sess");
    DataManager::SetBool("MARKETING_AGREE_YN", false);
    HApiManager::DEBUG_MODE = true;  // the base's reply trace tells when both replies were handled
    for (const auto& c : cases) {
        // A new capture for each case, so the traces of the previous one are not counted towards
        // the two awaited below.
        engine::LogCapture log;
        DataManager::SetDeviceNo(3);
        world.fake().offline.OFFLINE_MODE = false;
        // Both calls get the same reply, so the empty one counts as two failures in a row; the
        // reset keeps earlier cases from adding to that.
        world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR = 0;
        server.Override("UpdateDeviceInfo", ScriptedReply{200, c.reply});
        server.Override("UpdateDeviceInfo_V2", ScriptedReply{200, c.reply});
        api().UpdateDeviceInfo();
        ASSERT_TRUE(world.StepUntil([&] {
            return log.Count("UpdateDeviceInfo Response =>") + log.Count("UpdateDeviceInfo_V2 Response =>") ==
                   2;
        })) << c.reply;
        // The trace may be written before the reply is acted on; two more passes let the handling
        // finish before the number is read.
        world.engine.StepPasses(2);
        EXPECT_EQ(DataManager::GetDeviceNo(), c.deviceNoAfter) << c.reply;
        EXPECT_EQ(server.Calls("UpdateDeviceInfo_V2").back().Field("is_ad_agree"), "N");
    }
}

}  // namespace
