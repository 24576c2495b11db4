/*
 * Checks the sync step that takes queued readings, sends them to the server and stores the reply
 * as a record of type 3. The base fixture queues a request and awaits the step to its end, while
 * the race fixture holds the server's reply so that a full sync and a separate call of the step
 * overlap. Registration times are set relative to m_now, because a request's age decides whether
 * it is sent.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/sync/DataSyncManager.h"
#include "framework/core/text/Language.h"
#include "tests/app/core/sync/DataSyncFixture.h"

using namespace vesko;

namespace {

using Strings = std::vector<std::string>;
using test::ScriptedReply;

constexpr const char* kCode = "5_1_0_0_0_0_0_0_0";

class DataSyncDiagnosisTest : public test::DataSyncFixture {
protected:
    DataSyncDiagnosisTest() {
        // The queue's name ends in this child's id, so the child has to exist and be selected
        // before a request is queued.
        AddChild(1000, "2026-12-01 00:00:00", false);
        cache().SetSelBabyID(1000);
    }
    // A request for reading position 2 queued at the time.
    std::string Queue(const DateTime& a_dtRegistered, const std::string& a_strGroup = "20261218092000") {
        HKeyValueData request;
        request.SetChild("temp", "38.5");
        request.SetChild("fever_pos", "2");
        request.SetChild("baby_id", "1000");
        request.SetChild("date", "2026-12-18 09:20:01");
        // An empty group leaves the field out of the request instead of sending it empty.
        if (!a_strGroup.empty()) request.SetChild("group_id", a_strGroup);
        // The registration time is what the step measures a request's age by. It is separate from
        // the "date" field, which is the time of the reading and stays the same in every request.
        EXPECT_TRUE(Await(diary().AddListDataAsync(request, "DiagnosisQueue_1000", "DataList", -1, "",
                                                   At(a_dtRegistered))));
        return request.ToJsonString();
    }
    size_t Queued() {
        const auto items = Await(diary().GetListDataAsync("", false, "DiagnosisQueue_1000"));
        // A missing list counts as an empty queue.
        return items ? items->size() : 0;
    }
    struct Answer {
        // Left without a value until the callback runs, so a callback that never came can be told
        // from one that reported false.
        std::optional<bool> ok;
        HKeyValueDataNode::Ptr result;
    };
    Answer Send() {
        auto answer = std::make_shared<Answer>();
        // The step itself returns true even when the callback reports false, so the outcome has to
        // be read from the answer.
        EXPECT_TRUE(
            Await(sync().TrySyncDiagnosisDataAsync([answer](bool a_bOk, HKeyValueDataNode::Ptr a_result) {
                answer->ok = a_bOk;
                answer->result = std::move(a_result);
            })));
        return *answer;
    }
    // Counts from the start of the test, so a test with several sends compares the number before
    // and after.
    size_t Sent() const { return server.RequestsTo(test::AppServer::kDiagnosisPath).size(); }
    static std::vector<std::string> Results() {
        // Dates are stored percent-encoded, as in "2026-12-18%2008%3A00%3A00". Their fields have
        // fixed widths, so ordering by the text also orders by time.
        return Column("select _id||' '||date||' '||data_1 from md_data where type=3 order by date");
    }
};

}  // namespace

TEST_F(DataSyncDiagnosisTest, AReplyIsStoredAsAResultRecordAndTheQueueCleared) {
    struct Case {
        const char* name;
        bool logRequest;
        const char* group;
    };
    const Case cases[] = {
        {"with the request kept", true, "20261218092000"},
        {"without it", false, "20261218092000"},
        {"without a group", false, ""},
    };
    server.ScriptDiagnosis({kCode});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses the same reading time, so a result left by the case before would be
        // overwritten instead of a new record being made.
        diary().DeleteQuery("type=3", "md_data");
        AppData::current().appValue.SetChild("LOG_FEVER_RESULT", c.logRequest ? "Y" : "N");
        const std::string request = Queue(m_now.AddMinutes(-10), c.group);
        const Answer answer = Send();
        EXPECT_EQ(answer.ok, std::optional<bool>(true));
        ASSERT_TRUE(answer.result);
        const std::string id = (*answer.result)["_id"].Value();
        // An id that cannot be parsed becomes 0 and fails the check below, which accepts only
        // negative ids.
        const int64_t stored = DBFever::ParseId(id).value_or(0);
        EXPECT_LT(stored, 0) << "a new local record";
        EXPECT_EQ(RecordValue(stored, "type"), "3");
        EXPECT_EQ(RecordValue(stored, "data_1"), kCode);
        EXPECT_EQ(RecordValue(stored, "data_2"), "2");
        EXPECT_EQ(RecordValue(stored, "date"), "2026-12-18 09:20:01");
        EXPECT_EQ(RecordValue(stored, "baby_id"), "1000");
        EXPECT_EQ(RecordValue(stored, "group_id"), c.group);
        // With LOG_FEVER_RESULT on, the memo holds the exact JSON that Queue returned; otherwise
        // it stays empty.
        EXPECT_EQ(RecordValue(stored, "memo"), c.logRequest ? request : "");
        EXPECT_EQ(RecordValue(stored, "is_modified"), "Y") << "goes up with the next records upload";
        EXPECT_EQ(Queued(), 0u);
    }
}

TEST_F(DataSyncDiagnosisTest, WithoutAResultTheRequestStaysQueued) {
    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    ScriptedReply failed;
    failed.status = 500;
    failed.body = "oops";
    ScriptedReply timeout;
    timeout.body = "Error : Request timeout.";
    const Case cases[] = {
        {"a time-out text", timeout}, {"an HTTP 500", failed}, {"an empty reply", ScriptedReply{}}};
    // Queued once for all three cases. A failed send leaves the request in place, so the next case
    // sends the same one again.
    Queue(m_now.AddMinutes(-10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ScriptDiagnosisReplies({c.reply});
        // A reply of "Error :" turns offline mode on, and so do two empty ones; each case starts online.
        SetOffline(false);
        world.fake().offline.OFFLINE_MODE_FAIL_COUNT_CUR = 0;
        const size_t before = Sent();
        const Answer answer = Send();
        EXPECT_EQ(Sent() - before, 1u);
        EXPECT_EQ(answer.ok, std::optional<bool>(false));
        EXPECT_FALSE(answer.result);
        EXPECT_TRUE(Results().empty());
        EXPECT_EQ(Queued(), 1u) << "sent again by a later sync within the hour";
    }
}

TEST_F(DataSyncDiagnosisTest, ARequestOlderThanAnHourIsNeverSentAndStays) {
    // One minute past the limit: the callback reports false without a request going out, and the
    // entry is not removed for its age.
    Queue(m_now.AddMinutes(-61));
    const Answer answer = Send();
    EXPECT_EQ(answer.ok, std::optional<bool>(false));
    EXPECT_EQ(Sent(), 0u);
    EXPECT_EQ(Queued(), 1u);

    server.ScriptDiagnosis({kCode});
    Queue(m_now.AddMinutes(-1));
    EXPECT_EQ(Send().ok, std::optional<bool>(true));
    EXPECT_EQ(Queued(), 0u) << "a newer request handled clears the whole queue";
}

TEST_F(DataSyncDiagnosisTest, ASecondReplyWithinTheHourOverwritesTheEarliestResultOfThatHour) {
    // Rows -20 and -21 lie 20 and 10 minutes before the new reading of 09:20:01, while -22 lies
    // about 80 minutes before it. Of the two inside the hour the earlier, -20, takes the new code
    // and date, which moves it to the end of the list ordered by date.
    AddRecord(-20, 1000, "2026-12-18 09:00:00", true, R"("type":"3","data_1":"old1")");
    AddRecord(-21, 1000, "2026-12-18 09:10:00", true, R"("type":"3","data_1":"old2")");
    AddRecord(-22, 1000, "2026-12-18 08:00:00", true, R"("type":"3","data_1":"before")");
    test::RunSql(diary().GetDBPath(), "update md_data set type=3 where _id in (-20,-21,-22)");
    server.ScriptDiagnosis({kCode});
    Queue(m_now.AddMinutes(-5));
    const Answer answer = Send();
    ASSERT_TRUE(answer.result);
    EXPECT_EQ((*answer.result)["_id"].Value(), "-20");
    EXPECT_EQ(Results(),
              (Strings{"-22 2026-12-18%2008%3A00%3A00 before", "-21 2026-12-18%2009%3A10%3A00 old2",
                       std::string("-20 2026-12-18%2009%3A20%3A01 ") + kCode}));
}

TEST_F(DataSyncDiagnosisTest, AFullSyncToastsAStoredResult) {
    server.ScriptDiagnosis({kCode});
    Queue(m_now.AddMinutes(-5));
    EXPECT_TRUE(Await(sync().TrySyncAllDataAsync()));
    const std::string toast = "toast " + Language::GetString("DIAGNOSIS_UPDATED") + " 3";
    EXPECT_EQ(std::count(view->log.begin(), view->log.end(), toast), 1);
    // The result can only be on the server already if the records upload ran after the assessment
    // step.
    EXPECT_EQ(server.DiaryRecords(kUserNo).size(), 1u) << "the stored result went up in the same sync";
}

// The reading saved while the full sync's assessment step waits for its reply, and the entry's own call of
// the step, which waits for the running one.
class DataSyncDiagnosisRaceTest : public DataSyncDiagnosisTest {
protected:
    // Starts the full sync with its assessment reply held until Release.
    std::shared_ptr<std::optional<bool>> StartHeldFullSync() {
        ScriptedReply held;
        held.body = kCode;
        held.hold = true;
        // A different code from the held reply, so a test can tell which of the two requests an
        // answer came from.
        ScriptedReply second;
        second.body = "7_1_0_0_0_0_0_0_0";
        server.ScriptDiagnosisReplies({held, second});
        auto done = std::make_shared<std::optional<bool>>();
        // Spawned and not awaited, since the sync cannot finish while its reply is held. The
        // shared result lets the test watch for the end.
        engine::Spawn(RunFull(done));
        // A held reply means the request has gone out, so the step has already read the queue.
        // Whatever is queued after this point is not part of that request.
        EXPECT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; }));
        return done;
    }
    static engine::Task<void> RunFull(std::shared_ptr<std::optional<bool>> a_done) {
        auto full = sync().TrySyncAllDataAsync();
        *a_done = co_await full;
    }
    std::shared_ptr<Answer> StartEntryCall() {
        auto answer = std::make_shared<Answer>();
        engine::Spawn(sync().TrySyncDiagnosisDataAsync([answer](bool a_bOk, HKeyValueDataNode::Ptr a_r) {
            answer->ok = a_bOk;
            answer->result = std::move(a_r);
        }));
        // Gives the call time to send or answer if it were going to; no answer by then shows that
        // it is waiting.
        world.engine.StepPasses(3);
        EXPECT_FALSE(answer->ok) << "waits for the running step";
        return answer;
    }
};

TEST_F(DataSyncDiagnosisRaceTest, TheReadingTheFullSyncSentGetsItsResultOnTheEntrysRoadToo) {
    Queue(m_now.AddMinutes(-1));  // the reading just saved, read by the full sync's step
    const auto full = StartHeldFullSync();
    const auto entry = StartEntryCall();
    server.loopback().Release();
    ASSERT_TRUE(world.StepUntil([&] { return entry->ok.has_value() && full->has_value(); }));
    EXPECT_EQ(entry->ok, std::optional<bool>(true));
    ASSERT_TRUE(entry->result);
    EXPECT_EQ((*entry->result)["data_1"].Value(), kCode);
    EXPECT_EQ((*entry->result)["date"].Value(), "2026-12-18 09:20:01");
    // The waiting call takes over the result of the step it waited for, so the second scripted
    // reply is not used.
    EXPECT_EQ(Sent(), 1u) << "sent once";
    EXPECT_EQ(Queued(), 0u);
    const std::string toast = "toast " + Language::GetString("DIAGNOSIS_UPDATED") + " 3";
    EXPECT_EQ(std::count(view->log.begin(), view->log.end(), toast), 1) << "the full sync's own answer";
}

TEST_F(DataSyncDiagnosisRaceTest, AReadingQueuedAfterTheFullSyncReadTheQueueIsSentByItsOwnCall) {
    Queue(m_now.AddMinutes(-20), "20261218090000");  // an earlier reading, the one the full sync sends
    const auto full = StartHeldFullSync();
    // Must come after the full sync is held and before the entry's call starts. Clearing the queue
    // after the first reply may remove only what that step had read, or this request would be lost
    // unsent.
    Queue(m_now.AddMinutes(-1), "20261218092000");  // the reading just saved
    const auto entry = StartEntryCall();
    server.loopback().Release();
    ASSERT_TRUE(world.StepUntil([&] { return entry->ok.has_value() && full->has_value(); }));
    EXPECT_EQ(entry->ok, std::optional<bool>(true));
    ASSERT_TRUE(entry->result);
    EXPECT_EQ((*entry->result)["data_1"].Value(), "7_1_0_0_0_0_0_0_0")
        << "its own reply, not the earlier one's";
    const auto sent = server.RequestsTo(test::AppServer::kDiagnosisPath);
    ASSERT_EQ(sent.size(), 2u) << "the full sync's clear kept the request queued after its read";
    // The group id tells the two requests apart: the second one sent must carry the later reading.
    EXPECT_NE(sent[1].body.find("20261218092000"), std::string::npos) << sent[1].body;
    EXPECT_EQ(Queued(), 0u);
}
