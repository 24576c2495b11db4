/*
 * Drives HApiManager against a scripted server and checks what a call returns, what goes over the
 * wire and how the shared offline flags react. The usual path is to build a NetworkWorld, script a
 * reply for a path, start the call as a task and step frames until it ends; Call bundles the last
 * two. The flags in world.fake().offline tie calls together: a lost connection, a time-out or a
 * second empty reply raises OFFLINE_MODE, and calls then answer empty without sending until it is
 * cleared. Debug mode and the configuration outlive a single test, so whoever changes them puts
 * them back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "framework/core/data/HString.h"
#include "framework/core/net/HApiManager.h"
#include "framework/core/net/HURLRequest.h"
#include "framework/core/text/Config.h"
#include "platform/engine/Log.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/PacedFrame.h"
#include "tests/support/TempDir.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::test::NetworkWorld;
using vesko::test::ScriptedReply;
using vesko::test::StartTask;

namespace {

// A packaged configuration whose field key is the given text, while it lives.
class ScopedFieldKey {
public:
    // The order matters: the file must exist before the texts are pointed at its folder, and
    // Config::Init has to come last to pick the key up. The key goes into the JSON unescaped, so
    // it must not hold a quote or a backslash.
    explicit ScopedFieldKey(const std::string& a_key) {
        m_folder.Write("String/config.json", "{\"COMMON\":{\"ENCRYPT_SECRET_KEY\":\"" + a_key + "\"}}");
        m_texts = std::make_unique<vesko::test::ScopedFixtureTexts>(m_folder.Path());
        Config::Init();
    }
    // The fixture texts go first, so that Config::Init reloads without them. Without the second
    // call the test key would stay in force for the tests that follow.
    ~ScopedFieldKey() {
        m_texts.reset();
        Config::Init();
    }

private:
    // Declared before m_texts, which uses this folder's path, so that the folder is destroyed
    // after it.
    vesko::test::TempDir m_folder;
    std::unique_ptr<vesko::test::ScopedFixtureTexts> m_texts;
};

// Runs one call to its end and returns its text. The reply must be scripted beforehand. A call
// that doesn't finish is reported with its path but doesn't stop the test, because the fatal gtest
// checks can't be used in a function that returns a value.
std::string Call(NetworkWorld& a_world, HApiManager& a_api, const std::string& a_path,
                 HApiManager::Dictionary a_params = {{"f", "ping"}}, bool a_bEncrypt = true,
                 bool a_bPost = true) {
    auto result = StartTask(a_api.CallApiAsync(a_world.server.Url(a_path), a_params, a_bEncrypt, a_bPost));
    EXPECT_TRUE(a_world.StepUntilDone(result)) << a_path;
    return result->value;
}

}  // namespace

TEST(HApiManagerTest, OfflineSwitchFollowsErrorAndEmptyReplies) {
    struct Step {
        ScriptedReply reply;
        bool offlineAfter;
        int countAfter;
        bool clearBefore = false;  // the controller clears the flag on resume
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The status is 200 on purpose: a broken connection has to count as a failure even when the
    // status looks good.
    ScriptedReply dropped{200, std::string(4096, 'x')};
    dropped.drop = true;
    // Only an empty text or "\r\n" pairs count as empty here; a single "\n" is a body and leaves
    // the counter at 0. A dropped connection raises the switch with the counter still at 0, so the
    // two are checked separately.
    const Case cases[] = {
        {"a server that answers with an error is reachable", {{{500, "x"}, false, 0}, {{503, ""}, false, 0}}},
        {"a connection dropped midway switches at once", {{dropped, true, 0}}},
        {"a body is no change", {{{200, "ok"}, false, 0}, {{200, "\n"}, false, 0}}},
        {"the second empty reply switches", {{{200, ""}, false, 1}, {{200, ""}, true, 2}}},
        {"a line break pair is empty", {{{200, "\r\n"}, false, 1}, {{200, "\r\n\r\n"}, true, 2}}},
        {"an error text in a reply is the server's answer", {{{200, "\r\nError : server"}, false, 0}}},
        {"the counter goes on until a well-formed reply",
         {{{200, ""}, false, 1}, {{200, ""}, true, 2}, {{200, ""}, true, 3, true}}},
        {"an error status after one empty reply keeps the count",
         {{{200, ""}, false, 1}, {{404, ""}, false, 1}}},
        {"a body after an empty reply starts the count over",
         {{{200, ""}, false, 1}, {{200, "ok"}, false, 0}, {{200, ""}, false, 1}}},
    };
    for (const auto& c : cases) {
        // The steps of a case share one world because the counter has to carry over between them;
        // a new world per case starts it at 0 again.
        NetworkWorld world;
        HApiManager api;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // With the flag still up the call would answer without reaching the server. The
            // counter is left at 2, so one more empty reply makes it 3 and raises the switch again
            // at once.
            if (step.clearBefore) world.fake().offline.OFFLINE_MODE = false;
            world.server.Reply("/api", step.reply);
            const std::string result = Call(world, api, "/api");
            // A reply with status 200 comes back unchanged, even if its own text holds "Error : ".
            // For an error status or a drop the result has to begin with that prefix, which is
            // what rfind from position 0 tests.
            if (step.reply.status < 400 && !step.reply.drop)
                EXPECT_EQ(result, step.reply.body)
                    << c.name << ", step " << i << ": the result is handed over as is";
            else
                EXPECT_EQ(result.rfind("Error : ", 0), 0u) << c.name << ", step " << i;
            EXPECT_EQ(world.fake().offline.OFFLINE_MODE.load(), step.offlineAfter)
                << c.name << ", step " << i;
            EXPECT_EQ(world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR.load(), step.countAfter)
                << c.name << ", step " << i;
        }
    }
}

TEST(HApiManagerTest, ATimeOutSwitchesOfflineAtOnce) {
    NetworkWorld world(50);
    ScriptedReply held{200, "late"};
    held.hold = true;
    world.server.Reply("/api", held);
    HApiManager api;
    auto result =
        StartTask(api.CallApiAsync(world.server.Url("/api"), HApiManager::Dictionary{{"f", "slow"}}));
    // Waiting until the server holds the request makes sure that the time runs out on a call
    // already sent.
    ASSERT_TRUE(world.StepUntil([&] { return world.server.HeldCount() == 1; }));
    vesko::test::StepSecondsWhileHeld(world.engine.te(), 10.1);
    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->value, "Error : Request timeout.");
    EXPECT_TRUE(world.fake().offline.OFFLINE_MODE);
    // Released after the checks, so the result above can't have come from the late reply.
    world.server.Release();
}

// A server that sends a byte now and then keeps the no-progress time-out from running out; a server call
// still ends within its overall limit. At 50 frames a second the frame time runs well ahead of real time.
TEST(HApiManagerTest, AReplyThatTricklesInEndsAtTheCallsOverallLimit) {
    NetworkWorld world(50);
    // At one byte every 10 ms this body would take about 1000 s of real time, so the call can't
    // end by receiving all of it.
    ScriptedReply trickling{200, std::string(100000, 'x')};
    trickling.trickle = std::chrono::milliseconds(10);
    trickling.contentType = "application/octet-stream";  // not compressed: each byte goes out as it is sent
    world.server.Reply("/api", trickling);
    HApiManager api;
    const double start = world.engine.te().engine().time();
    auto result =
        StartTask(api.CallApiAsync(world.server.Url("/api"), HApiManager::Dictionary{{"f", "Login"}}));
    ASSERT_TRUE(world.StepUntilDone(result));
    EXPECT_EQ(result->value, HURLRequest::kTimeoutText);
    // Both times are read from the engine's clock. The extra 0.1 s allows for five frames at 50
    // frames a second.
    EXPECT_LE(result->time - start, HURLRequest::kCallLimitSeconds + 0.1);
}

// A call under way when another one failed: its reply shows the server is there again, unless the server
// announced maintenance.
TEST(HApiManagerTest, AWellFormedReplySwitchesOfflineModeOffAgain) {
    struct Row {
        const char* what;
        ScriptedReply reply;
        bool maintenance;
        bool offlineAfter;
    };
    const Row rows[] = {
        {"a reply", {200, "<response>{}</response>"}, false, false},
        {"a reply during maintenance", {200, "<response>{}</response>"}, true, true},
        {"an error", {503, "busy"}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetworkWorld world(50);
        ScriptedReply held = row.reply;
        held.hold = true;
        world.server.Reply("/api", held);
        world.fake().offline.SERVER_CHECKING = row.maintenance;
        HApiManager api;
        auto result =
            StartTask(api.CallApiAsync(world.server.Url("/api"), HApiManager::Dictionary{{"f", "slow"}}));
        ASSERT_TRUE(world.StepUntil([&] { return world.server.HeldCount() == 1; }));
        // The switch is raised only once the server holds the request. Raised earlier, it would
        // make the call answer empty at once, and no reply would come in to clear it.
        world.fake().offline.OFFLINE_MODE = true;
        world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR = 1;
        world.server.Release();
        ASSERT_TRUE(world.StepUntilDone(result));
        EXPECT_EQ(world.fake().offline.OFFLINE_MODE.load(), row.offlineAfter);
    }
}

TEST(HApiManagerTest, ACallTheUserAsksForMayGoOutWhateverTheSwitchSaysUnlessMaintenanceHoldsIt) {
    struct Row {
        const char* what;
        bool maintenance;
        bool reachable;
        bool goesOut;
    };
    const Row rows[] = {{"after a failed call", false, true, true},
                        {"during maintenance", true, true, false},
                        {"without a network", false, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetworkWorld world;
        world.fake().offline.OFFLINE_MODE = true;
        world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR = 3;
        world.fake().offline.SERVER_CHECKING = row.maintenance;
        if (!row.reachable)
            engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::NotReachable);
        // No time is stepped before this, so a call the user asks for doesn't wait for a back-off,
        // unlike one from TryOnlineForSync.
        EXPECT_EQ(HApiManager::TryOnlineForUser(), row.goesOut);
        // Permission and switch change together: where the call may go out the flag is cleared,
        // otherwise it stays up.
        EXPECT_EQ(world.fake().offline.OFFLINE_MODE.load(), !(row.reachable && !row.maintenance));
    }
}

// A failed call must not cut the phone off for good: while the switch is on, a sync tries again once a
// back-off has passed, 5 s after the first failure, then twice as long after each failed try, and a
// well-formed reply clears the switch and starts the back-off over.
TEST(HApiManagerTest, WhileOfflineASyncTriesAgainAfterABackOffThatGrowsUntilAWellFormedReply) {
    NetworkWorld world;
    HApiManager api;
    ScriptedReply dropped{200, std::string(4096, 'x')};
    dropped.drop = true;
    auto& flags = world.fake().offline;
    // Needs the switch to be off on entry, or the call would not reach the server and no new
    // failure would be counted. The backOff that precedes it sees to that.
    const auto fail = [&] {
        world.server.Reply("/api", dropped);
        Call(world, api, "/api");
        ASSERT_TRUE(flags.OFFLINE_MODE);
    };
    // Whether a sync may go out before and after the back-off of that many seconds.
    const auto backOff = [&](double a_seconds) {
        EXPECT_FALSE(HApiManager::TryOnlineForSync()) << "at once";
        // Probes on both sides of the limit: for 5 s the first falls at 4.5 s and is refused, the
        // second at 5.1 s and is let through. The successful one also clears the switch, which the
        // next fail relies on.
        world.engine.te().StepSeconds(a_seconds - 0.5);
        EXPECT_FALSE(HApiManager::TryOnlineForSync()) << "before " << a_seconds << " s";
        world.engine.te().StepSeconds(0.6);
        EXPECT_TRUE(HApiManager::TryOnlineForSync()) << "after " << a_seconds << " s";
        EXPECT_FALSE(flags.OFFLINE_MODE);
    };
    fail();
    backOff(5);
    fail();
    backOff(10);
    fail();
    backOff(20);
    // The try allowed after 20 s succeeds this time. The next failure therefore waits 5 s again,
    // not 40 s.
    world.server.Reply("/api", {200, "<response>{}</response>"});
    Call(world, api, "/api");
    EXPECT_EQ(flags.RETRY_COUNT.load(), 0);
    fail();
    backOff(5);

    struct Row {
        const char* what;
        bool maintenance;
        bool reachable;
    };
    for (const Row& row : {Row{"during maintenance", true, true}, Row{"without a network", false, false}}) {
        SCOPED_TRACE(row.what);
        // Both rows use the same world, so each sets both conditions. The second row takes
        // maintenance back, which leaves the missing network as its reason for a refusal.
        flags.SERVER_CHECKING = row.maintenance;
        engine::Platform::SetInternetReachabilityOverride(
            row.reachable ? engine::NetworkReachability::ViaLocalAreaNetwork
                          : engine::NetworkReachability::NotReachable);
        flags.OFFLINE_MODE = true;
        // Waits beyond the retry maximum, so that a refusal can't be put down to a back-off still
        // running.
        world.engine.te().StepSeconds(OfflineFlags::kRetryMaxSeconds + 1);
        EXPECT_FALSE(HApiManager::TryOnlineForSync());
        EXPECT_TRUE(flags.OFFLINE_MODE);
    }
}

TEST(HApiManagerTest, OfflineCallsAnswerEmptyWithoutTheNetwork) {
    NetworkWorld world;
    world.server.Reply("/api", {200, ""});
    world.fake().offline.OFFLINE_MODE = true;
    world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR = 5;
    HApiManager api;

    auto async = StartTask(api.CallApiAsync(world.server.Url("/api"), HApiManager::Dictionary{{"f", "a"}}));
    // Done without a single frame stepped: an offline call ends inside StartTask.
    EXPECT_TRUE(async->done);
    EXPECT_EQ(async->value, "");

    bool called = false;
    std::any seen;
    api.CallApi(world.server.Url("/api"), HApiManager::Dictionary{{"f", "a"}}, std::string("token"),
                [&](std::string a_result, std::any a_obj) {
                    called = a_result.empty();
                    seen = a_obj;
                });
    EXPECT_TRUE(called) << "the callback runs before CallApi returns";
    EXPECT_EQ(std::any_cast<std::string>(seen), "token");

    bool emptyUrlCalled = false;
    // The switch is off here, so the empty address alone makes the callback run at once.
    world.fake().offline.OFFLINE_MODE = false;
    api.CallApi("", HApiManager::Dictionary{}, {}, [&](std::string, std::any) { emptyUrlCalled = true; });
    EXPECT_TRUE(emptyUrlCalled);

    // The frames give a request that was queued by mistake the time to go out. The counter must
    // still be 5, since an empty answer made up locally isn't an empty reply from the server.
    world.engine.te().StepFrames(5);
    EXPECT_EQ(world.server.RequestCount(), 0u);
    EXPECT_EQ(world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR.load(), 5);
}

TEST(HApiManagerTest, CallApiAnswersLaterOnTheMainThread) {
    NetworkWorld world;
    world.server.Reply("/api", {200, "<response>{\"rc\":\"1\"}</response>"});
    HApiManager api;
    int calls = 0;
    std::string got;
    api.CallApi(world.server.Url("/api"), HApiManager::Dictionary{{"f", "x"}}, 7,
                [&](std::string a_result, std::any a_obj) {
                    ++calls;
                    got = a_result + "/" + std::to_string(std::any_cast<int>(a_obj));
                });
    // The callback must not run inside CallApi when the call really goes out; it comes while
    // frames are stepped.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(world.StepUntil([&] { return calls > 0; }));
    // A few more frames would expose a callback that runs twice.
    world.engine.te().StepFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, "<response>{\"rc\":\"1\"}</response>/7");
}

TEST(HApiManagerTest, TheFieldKeyIsTheConfigurationsAndNeverLogged) {
    NetworkWorld world;
    Config::Init();
    const std::string packaged = Config::GetString("ENCRYPT_SECRET_KEY");
    ASSERT_FALSE(packaged.empty());
    EXPECT_EQ(HApiManager::EncryptKeyText(), packaged);
    world.server.SetFieldKey(packaged);
    world.server.Reply("/api", {200, "ok"});
    HApiManager api;
    // Tracing is on during the call, since a check for absent text says little about a log that is
    // silent anyway. It is switched off again because the flag is static.
    HApiManager::DEBUG_MODE = true;
    LogCapture log;
    Call(world, api, "/api", {{"f", "login"}, {"pw", "secret pw"}});
    HApiManager::DEBUG_MODE = false;
    EXPECT_EQ(world.server.Requests().at(0).Decrypted("pw"), "secret pw");
    EXPECT_FALSE(log.Contains(packaged));
}

TEST(HApiManagerTest, FieldsAreEncryptedWithTheConfiguredKey) {
    struct Case {
        const char* name;
        const char* key;
        bool useKey;
        bool encrypted;
    };
    const Case cases[] = {
        {"key in use", "field-key", true, true},
        {"key not asked for", "field-key", false, false},
        {"empty configured key", "", true, false},
    };
    for (const auto& c : cases) {
        NetworkWorld world;
        ScopedFieldKey key(c.key);
        world.server.SetFieldKey("field-key");
        world.server.Reply("/api", {200, "ok"});
        HApiManager api;
        // The space, "&" and "=" have a meaning in form data. Left unescaped they would split or
        // change the field, which the count of three and the value checks would show.
        Call(world, api, "/api", {{"f", "login"}, {"id", "mom"}, {"pw", "p w&="}}, c.useKey);
        const auto r = world.server.Requests().at(0);
        ASSERT_EQ(r.fields.size(), 3u) << c.name;
        // The field names are readable in all three cases; encryption touches the values alone.
        EXPECT_EQ(r.fields[0].first, "f") << c.name;
        EXPECT_EQ(r.fields[2].first, "pw") << c.name;
        if (c.encrypted) {
            // Comparing with a fresh encryption works because the same text and key give the same
            // result each time.
            EXPECT_EQ(r.Field("pw"), HString::EncryptAES256("p w&=", "field-key")) << c.name;
            EXPECT_EQ(r.Decrypted("f"), "login") << c.name;
            EXPECT_EQ(r.Decrypted("pw"), "p w&=") << c.name;
        } else {
            EXPECT_EQ(r.Field("f"), "login") << c.name;
            EXPECT_EQ(r.Field("pw"), "p w&=") << c.name;
        }
    }
}

TEST(HApiManagerTest, GetQueryCarriesEachValueWhole) {
    NetworkWorld world;
    ScopedFieldKey key("field-key");
    world.server.Reply("/list", {200, "[]"});
    HApiManager api;
    // A key is configured and encryption is asked for, yet the values must arrive plain.
    // Unescaped, "a&b=c d" would end q at "a" and add a parameter b, making four instead of three.
    Call(world, api, "/list", {{"q", "a&b=c d"}, {"이름", "홍 길동"}, {"f", "list"}}, true, false);
    Call(world, api, "/list", {}, true, false);
    const auto requests = world.server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    ASSERT_EQ(requests[0].query.size(), 3u);
    EXPECT_EQ(requests[0].Query("q"), "a&b=c d");
    EXPECT_EQ(requests[0].Query("이름"), "홍 길동");
    EXPECT_EQ(requests[0].Query("f"), "list") << "query values are never encrypted";
    // Without parameters the question mark is still appended to the address.
    EXPECT_EQ(requests[1].target, "/list?");
}

TEST(HApiManagerTest, ParameterFormsAreEquivalent) {
    NetworkWorld world;
    world.server.Reply("/api", {200, "ok"});
    HApiManager api;
    const HApiManager::Dictionary dictionary = {{"f", "save"}, {"n", "1"}};
    HKeyValueData tree = HKeyValueData::FromDictionary(dictionary);
    // Encryption is off so that the fields can be compared as plain text.
    auto a = StartTask(api.CallApiAsync(world.server.Url("/api"), dictionary, false));
    auto b = StartTask(api.CallApiAsync(world.server.Url("/api"), tree, false));
    auto c = StartTask(api.CallApiAsync(world.server.Url("/api"), tree.ToKeyValueDataNode(), false));
    ASSERT_TRUE(world.StepUntil([&] { return a->done && b->done && c->done; }));
    const auto requests = world.server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The three calls run side by side and may arrive in any order, so each is compared with the
    // first to arrive and not with a particular form.
    for (const auto& r : requests) EXPECT_EQ(r.fields, requests[0].fields);
    EXPECT_EQ(requests[0].Field("n"), "1");
}

TEST(HApiManagerTest, FailedCallListKeepsAddressAndFunctionOnly) {
    NetworkWorld world;
    ScopedFieldKey key("field-key");
    world.fake().offline.OFFLINE_MODE = true;
    HApiManager api;
    const std::string url = world.server.Url("/api");
    // The last argument asks for the call to be remembered. Being offline, neither call is sent,
    // and the second, which passes false, leaves no entry.
    api.CallApi(url, HApiManager::Dictionary{{"f", "login"}, {"pw", "hunter2"}}, {}, {}, true);
    api.CallApi(url, HApiManager::Dictionary{{"pw", "x"}}, {}, {}, false);
    const std::string stored = world.fake().GetString(HApiManager::kFailedCallList, "", "PlayerPrefList");
    HKeyValueData list = HKeyValueData::FromJsonString(stored);
    ASSERT_EQ(list.Count(), 1) << stored;
    // An entry is the address, a backtick and a JSON object reduced to f. The password must be
    // missing in its encrypted form too, which is checked below.
    EXPECT_EQ(list[0]->Value(), url + "`{\"f\":\"login\"}");
    EXPECT_EQ(stored.find("hunter2"), std::string::npos);
    EXPECT_EQ(stored.find(HString::EncryptAES256("hunter2", "field-key")), std::string::npos);

    // With the login entry this makes 151 calls for a list of 100. The oldest 51 drop out, login
    // and /0 to /49, so the list runs from /50 to /149.
    for (int i = 0; i < 150; ++i)
        api.CallApi(url + "/" + std::to_string(i), HApiManager::Dictionary{{"f", "n"}}, {}, {}, true);
    list = HKeyValueData::FromJsonString(
        world.fake().GetString(HApiManager::kFailedCallList, "", "PlayerPrefList"));
    ASSERT_EQ(list.Count(), 100);
    EXPECT_EQ(list[0]->Value(), url + "/50`{\"f\":\"n\"}") << "the oldest entries go first";
    EXPECT_EQ(list[99]->Value(), url + "/149`{\"f\":\"n\"}");
}

TEST(HApiManagerTest, DebugTraceShowsFunctionSizesAndResultCodeOnly) {
    NetworkWorld world;
    ScopedFieldKey key("field-key");
    world.server.Reply("/api", {200, "<response>{\"rc\":\"-3\",\"session\":\"S3SS10N\"}</response>"});
    HApiManager api;
    HApiManager::DEBUG_MODE = true;
    LogCapture log;
    // Each secret takes a different way to the log: two as request fields, one in the reply and
    // one as the key itself.
    Call(world, api, "/api", {{"f", "login"}, {"pw", "hunter2"}, {"session_key", "abc123"}});
    HApiManager::DEBUG_MODE = false;
    // The trace gives the number of fields, 3 for f, pw and session_key, in place of their
    // contents.
    EXPECT_TRUE(log.Contains("login Request => " + world.server.Url("/api") + " (3 fields,"));
    EXPECT_TRUE(log.Contains("login Response => "));
    EXPECT_TRUE(log.Contains("rc -3"));
    for (const char* secret : {"hunter2", "abc123", "S3SS10N", "field-key"})
        EXPECT_FALSE(log.Contains(secret)) << secret;
    EXPECT_FALSE(log.Contains(HString::EncryptAES256("hunter2", "field-key")));
}
