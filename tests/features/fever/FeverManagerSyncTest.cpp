/*
 * Follows a temperature reading from the recorder through the request queue and the data sync to a
 * loopback service, and back to the diary, the caller and the result screen. The first test holds
 * the reply to look at the state in flight, then releases it and steps the engine's time up to the
 * opening of the screen. The second lets the service fail in several ways and checks that the
 * reading and the queued request survive while no result is stored or shown. Replies must be
 * scripted before the reading is entered.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "features/fever/FeverManager.h"
#include "features/fever/ViewResult.h"
#include "framework/ui/navigation/Navigation.h"
#include "tests/features/fever/RecordingFixture.h"
#include "tests/support/AppServer.h"

using namespace vesko;

namespace {

constexpr const char* kCode = "3_0_0_0_0_0_0_0_0";
constexpr const char* kGroup = "20261218100500";

// A reading through the recorder, the request queue, the data sync's assessment step and the loopback
// assessment service, with user 12 signed in and the diary of the recording fixture.
class FeverManagerSyncTest : public test::RecordingFixture {
protected:
    FeverManagerSyncTest() : server(world.server) {
        config.emplace(server);
        model().user.UserNo = 12;
        model().user.SessionKey = "sess-12";
    }

    // Starts the run and returns without waiting, so the test decides how far to step it. The
    // fixed group id lets the request and the stored result be matched to this reading.
    std::shared_ptr<Run> Enter() {
        Entry entry;
        entry.value = 38.2f;
        entry.showGuide = true;
        entry.groupID = kGroup;
        return StartInput(entry);
    }
    size_t Requests() const { return server.RequestsTo(test::AppServer::kDiagnosisPath).size(); }
    // Gives an empty string when no request came or the field is absent, so a comparison with the
    // queued JSON fails instead of reading a missing entry.
    std::string LastRequest() const {
        const auto requests = server.RequestsTo(test::AppServer::kDiagnosisPath);
        return requests.empty() ? "" : requests.back().Field("feverData").value_or("");
    }
    // Compares the object's name before asking for the component. Null covers no navigation, no
    // current view and another screen on top, so it serves as the check for "not opened yet".
    static ViewResult* TopResultScreen() {
        HView* view = Navigation::current() ? Navigation::current()->GetCurView() : nullptr;
        return view && view->object().name() == "ViewResult" ? view->object().GetComponent<ViewResult>()
                                                             : nullptr;
    }
    // A null row reads as "none", which turns a missing record into a failed comparison instead of
    // a null dereference.
    static std::string Member(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
        return a_row ? DiagnosisQuery::Member(*a_row, a_szKey) : "none";
    }

    test::AppServer server;
    std::optional<test::ScopedAppServerConfig> config;
};

TEST_F(FeverManagerSyncTest, AReadingReachesTheResultScreenThroughTheQueueTheSyncAndTheService) {
    test::ScriptedReply held;
    held.body = kCode;
    held.hold = true;
    server.ScriptDiagnosisReplies({held});
    const auto run = Enter();

    // The request of the new reading is queued and on its way; nothing is stored or answered yet.
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; }));
    const auto queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    ASSERT_TRUE(queue[0].Data);
    EXPECT_EQ(LastRequest(), queue[0].Data->ToJsonString()) << "the queued request is what the service got";
    EXPECT_EQ(Member(queue[0].Data, "temp"), "38.2");
    EXPECT_EQ(Member(queue[0].Data, "baby_id"), "7");
    EXPECT_EQ(Member(queue[0].Data, "group_id"), kGroup);
    // Kept for the end of the test: the stored result must carry this date, not the time at which
    // the reply arrived.
    const std::string requestDate = Member(queue[0].Data, "date");
    EXPECT_EQ(requestDate, At(m_now.AddSeconds(1)));
    EXPECT_EQ(Rows(1).Count(), 1) << "the reading is saved before the request";
    EXPECT_EQ(Rows(3).Count(), 0);
    EXPECT_FALSE(run->called);

    server.loopback().Release();
    ASSERT_TRUE(world.StepUntil([&] { return run->called; }));
    EXPECT_TRUE(run->ok);
    EXPECT_EQ(run->calls, 1);
    ASSERT_TRUE(run->result);
    HKeyValueData stored = Rows(3);
    ASSERT_EQ(stored.Count(), 1) << "the result is stored in the diary";
    // The same id on both sides shows that the caller was given the record that is in the diary.
    EXPECT_EQ(Member(stored[0], "_id"), Member(run->result, "_id"));
    EXPECT_EQ(Member(stored[0], "data_1"), kCode);
    EXPECT_EQ(Member(stored[0], "data_2"), "0");
    EXPECT_EQ(Member(stored[0], "group_id"), kGroup);
    EXPECT_EQ(Member(stored[0], "date"), requestDate) << "dated at the request";
    EXPECT_TRUE(Queue().empty()) << "a stored result empties the queue";

    // The screen opens a second after the delivery, on the stored record.
    EXPECT_EQ(TopResultScreen(), nullptr);
    // The two steps bracket the delay: 0.9 seconds is still too early, and 0.9 + 0.2 = 1.1 seconds
    // is past it.
    world.engine.te().StepSeconds(0.9);
    EXPECT_EQ(TopResultScreen(), nullptr) << "not before the second";
    world.engine.te().StepSeconds(0.2);
    ViewResult* screen = TopResultScreen();
    ASSERT_NE(screen, nullptr);
    // Compares pointers, so the screen must show the very node handed to the caller and not merely
    // one with equal contents.
    EXPECT_EQ(screen->m_dataCur, run->result);
    EXPECT_EQ(Requests(), 1u);
}

TEST_F(FeverManagerSyncTest, AFailingServiceStoresNoResultPushesNothingAndKeepsTheRequest) {
    struct Case {
        const char* what;
        int status;
        const char* body;
    };
    // Two of the three failures arrive with status 200, so a successful status alone must not be
    // taken for a result.
    const Case cases[] = {
        {"an error text", 200, "Error : Request timeout."},
        {"a server error", 500, ""},
        {"an empty reply", 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case leaves its reading and its queued request behind. Both go first, or
        // the counts of one below would include them.
        ClearRecords();
        ASSERT_TRUE(Await(diary().ClearListDataAsync("DiagnosisQueue_7")));
        world.fake().offline.OFFLINE_MODE = false;
        test::ScriptedReply reply;
        reply.status = c.status;
        reply.body = c.body;
        server.ScriptDiagnosisReplies({reply});
        const size_t before = Requests();

        const auto run = Enter();
        ASSERT_TRUE(world.StepUntil([&] { return run->called; }));
        EXPECT_FALSE(run->ok);
        EXPECT_EQ(run->result, nullptr);
        EXPECT_EQ(run->calls, 1);
        EXPECT_EQ(Requests() - before, 1u) << "the service was asked";
        EXPECT_EQ(Rows(3).Count(), 0) << "no result stored";
        EXPECT_EQ(Rows(1).Count(), 1) << "the reading stays saved";
        const auto queue = Queue();
        ASSERT_EQ(queue.size(), 1u) << "the request stays queued for the next sync within the hour";
        ASSERT_TRUE(queue[0].Data);
        EXPECT_EQ(LastRequest(), queue[0].Data->ToJsonString());

        // Well past the one second after which a delivered result opens its screen, so a late push
        // would show here, as would a second callback.
        world.engine.te().StepSeconds(2.0);
        EXPECT_EQ(TopResultScreen(), nullptr) << "nothing pushed";
        EXPECT_EQ(run->calls, 1);
    }
}

}  // namespace
