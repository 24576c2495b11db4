/*
 * Sends assessment requests through the request queue and the data sync to a loopback service and
 * checks what comes back to the caller, the diary and the queue. The fixture signs a user in and
 * stores one reading for the request to build on. Both tests script a held reply before sending,
 * step the world until the server holds it, and then release it, so the state in flight can be
 * examined without racing the answer. The second test also moves the shared clock m_now during
 * that pause.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/model/AppData.h"
#include "app/core/sync/DataSyncManager.h"
#include "features/fever/DiagnosisManager.h"
#include "tests/features/fever/DiagnosisFixture.h"
#include "tests/support/AppServer.h"

using namespace vesko;

namespace {

constexpr const char* kCode = "6_1_0_0_0_0_0_0_0";

// The request through the data sync to the loopback assessment service, with user 12 signed in.
class DiagnosisSyncTest : public test::DiagnosisFixture {
protected:
    DiagnosisSyncTest() : server(world.server) {
        config.emplace(server);
        model().user.UserNo = 12;
        model().user.SessionKey = "sess-12";
        AddReading("2026-12-18 10:00:00", "38.5");
    }
    size_t Sent() const { return server.RequestsTo(test::AppServer::kDiagnosisPath).size(); }

    test::AppServer server;
    // Declared after the server it is built from, so it is destroyed first, while that server
    // still exists.
    std::optional<test::ScopedAppServerConfig> config;
};

}  // namespace

TEST_F(DiagnosisSyncTest, TheRequestIsQueuedAndTheSyncStartedOnTheNextPass) {
    test::ScriptedReply held;
    held.body = kCode;
    held.hold = true;
    server.ScriptDiagnosisReplies({held});
    // Send only starts the work. No pass has run when the next two checks are made, so the queue
    // must still be empty and the sync idle.
    auto outcome = Send(0, "20261218100500");
    EXPECT_TRUE(Queue().empty());
    EXPECT_FALSE(DataSyncManager::current().m_bSyncingDiagnosis);

    // One held reply proves that the request has arrived while its answer has not left, which
    // keeps the checks up to Release free of timing.
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; }));
    const auto queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    const auto requests = server.RequestsTo(test::AppServer::kDiagnosisPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Field("feverData"), queue[0].Data->ToJsonString()) << "the queued request, plain";
    EXPECT_TRUE(DataSyncManager::current().m_bSyncingDiagnosis);
    EXPECT_FALSE(outcome->called);

    server.loopback().Release();
    ASSERT_TRUE(world.StepUntil([&] { return outcome->called; }));
    EXPECT_TRUE(outcome->ok);
    ASSERT_TRUE(outcome->result);
    EXPECT_EQ((*outcome->result)["data_1"].Value(), kCode);
    EXPECT_EQ((*outcome->result)["group_id"].Value(), "20261218100500");
    HKeyValueData stored = diary().GetResultDataItems(7);
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ((*stored[0])["data_1"].Value(), kCode);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(DiagnosisSyncTest, TheOutcomeOfTheServiceIsHandedOn) {
    struct Case {
        const char* name;
        const char* reply;
        int minutesUntilReply;  // the clock moved while the reply was on its way
        bool ok;
        bool result;
        size_t queued;
    };
    const Case cases[] = {
        {"a result", kCode, 0, true, true, 0},
        {"a time-out text", "Error : Request timeout.", 0, false, false, 1},
        {"a result for a request of more than an hour ago", kCode, 61, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The time-out case leaves its request queued, so the queue is emptied and the offline
        // flag and clock are reset before each case.
        ASSERT_TRUE(Await(diary().ClearListDataAsync("DiagnosisQueue_7")));
        world.fake().offline.OFFLINE_MODE = false;
        m_now = DateTime(2026, 12, 18, 10, 5, 0);
        test::ScriptedReply reply;
        reply.body = c.reply;
        reply.hold = true;
        server.ScriptDiagnosisReplies({reply});
        // The server's request list grows over the whole loop, so only the difference from this
        // count belongs to the case.
        const size_t before = Sent();
        auto outcome = Send();
        ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; }));
        // With 61 minutes the clock goes from 10:05 to 11:06 before the reply is read. The request
        // is then over an hour old: the run still answers ok, but without a result, and the
        // request leaves the queue.
        m_now = m_now.AddMinutes(c.minutesUntilReply);
        server.loopback().Release();
        ASSERT_TRUE(world.StepUntil([&] { return outcome->called; }));
        EXPECT_EQ(Sent() - before, 1u);
        EXPECT_EQ(outcome->ok, c.ok);
        EXPECT_EQ(outcome->result != nullptr, c.result);
        EXPECT_EQ(Queue().size(), c.queued);
    }
}
