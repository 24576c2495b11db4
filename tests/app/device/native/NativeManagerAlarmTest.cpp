/*
 * Checks how reminders pass from NativeManager to the row store and on to the native side.
 * Requests wait in a queue and run one after another: a set with a positive id first cancels that
 * id, then stores its row and sends SetAlarm, while a plain cancel deletes the row and sends
 * CancelAlarm. A failed row change ends its request before the matching native call. The tests
 * compare the store's contents and the side's calls after AwaitAlarms has let the queue run out.
 * The last fixture works on the diary database instead of the fake store.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/device/native/NativeManager.h"
#include "platform/engine/Log.h"
#include "tests/app/device/native/BridgeFixture.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::test::BridgeFixture;

namespace {

using Texts_ = std::vector<std::string>;

class NativeManagerAlarmTest : public BridgeFixture {
protected:
    // Function and text of every call, in order.
    Texts_ Transcript() const {
        // A call without an argument gets a placeholder, which keeps it apart from a call with an
        // empty text.
        Texts_ out;
        for (const auto& call : side->calls()) out.push_back(call.func + " " + call.arg.value_or("<none>"));
        return out;
    }
};

TEST_F(NativeManagerAlarmTest, ASetCancelsItsIdThenStoresAndSendsTheMinuteWithTheFieldsInOrder) {
    // The seconds are cut, not rounded: 10:15:42.500 is stored and sent as 10:15:00. The last two
    // arguments become isnoti and soundon, here 1 and 0.
    NativeManager::SetAlarm(DateTime(2026, 12, 19, 10, 15, 42, 500), 17, 1, 17, "Measure \"Mina\" again",
                            true, false);
    AwaitAlarms();
    EXPECT_EQ(rows->log, (Texts_{"delete 17", "insert 17 2026-12-19 10:15:00"}));
    EXPECT_EQ(
        rows->rows["17"],
        R"({"alarm_id":"17","baby_id":"17","type":"1","message":"Measure \"Mina\" again","date":"2026-12-19 10:15:00"})");
    // The message to the side carries isnoti, soundon and vibrateon on top of the fields in the
    // stored row.
    EXPECT_EQ(
        Transcript(),
        (Texts_{
            R"(CancelAlarm {"alarm_id":"17"})",
            R"(SetAlarm {"alarm_id":"17","baby_id":"17","type":"1","message":"Measure \"Mina\" again","date":"2026-12-19 10:15:00","isnoti":"1","soundon":"0","vibrateon":"0"})"}));
}

TEST_F(NativeManagerAlarmTest, AReminderInThePastIsDroppedAndOneAtThisMomentGoesOn) {
    NativeManager::SetAlarm(m_now.AddMinutes(-1), 17, 1, 17, "old", true, true);
    // One millisecond before now is already too late, while m_now itself passes further down, so
    // the comparison with the present is strict.
    NativeManager::SetAlarm(m_now.AddMilliseconds(-1), 18, 1, 18, "old", true, true);
    AwaitAlarms();
    EXPECT_TRUE(rows->log.empty()) << "nothing stored, and the old reminder of the id not cancelled";
    EXPECT_TRUE(side->calls().empty());

    NativeManager::SetAlarm(m_now, 19, 1, 19, "now", false, true);
    AwaitAlarms();
    EXPECT_EQ(rows->log, (Texts_{"delete 19", "insert 19 2026-12-18 10:15:00"}));
    EXPECT_EQ(side->CountOf("SetAlarm"), 1u);
}

TEST_F(NativeManagerAlarmTest, IdsBelowOneSendNoCancelFirst) {
    for (int id : {0, -3}) {
        side->ClearCalls();
        rows->log.clear();
        NativeManager::SetAlarm(m_now.AddHours(1), id, 0, 5, "m", false, false);
        AwaitAlarms();
        EXPECT_EQ(side->Functions(), Texts_{"SetAlarm"}) << id;
        ASSERT_EQ(rows->log.size(), 1u) << id;
        // A search from position 0 can match only at the front, so this asks whether the entry
        // begins with "insert".
        EXPECT_EQ(rows->log[0].rfind("insert", 0), 0u) << id;
    }
}

TEST_F(NativeManagerAlarmTest, RequestsTakeEffectInCallOrderWhateverTheDatabaseTakes) {
    // The first request's steps are slow, the later ones fast: without the queue the cancel would overtake
    // the first set and the set would win.
    rows->delayFrames = {{0, 6}, {1, 6}};
    NativeManager::SetAlarm(m_now.AddHours(1), 17, 1, 17, "first", true, true);
    NativeManager::CancelAlarm(17);
    NativeManager::SetAlarm(m_now.AddHours(2), 17, 1, 17, "second", true, true);
    // No frame has run since the first call, and a request already under way still counts as
    // pending.
    EXPECT_EQ(NativeManager::PendingAlarmRequests(), 3u);
    AwaitAlarms();
    // The third of the five row changes is the plain cancel. The first and the fourth are the
    // deletes that each set makes for its own id.
    EXPECT_EQ(rows->log, (Texts_{"delete 17", "insert 17 2026-12-18 11:15:00", "delete 17", "delete 17",
                                 "insert 17 2026-12-18 12:15:00"}));
    EXPECT_EQ(side->Functions(),
              (Texts_{"CancelAlarm", "SetAlarm", "CancelAlarm", "CancelAlarm", "SetAlarm"}));
    ASSERT_EQ(rows->rows.count("17"), 1u);
    EXPECT_NE(rows->rows["17"].find("second"), std::string::npos);

    // Row changes are counted from zero over the whole test. Five are done, so 5 is the delete
    // with which the set of 21 begins, and the cancel has to wait behind it.
    rows->delayFrames = {{5, 4}};
    NativeManager::SetAlarm(m_now.AddHours(1), 21, 1, 21, "set", true, true);
    NativeManager::CancelAlarm(21);
    AwaitAlarms();
    EXPECT_EQ(rows->rows.count("21"), 0u) << "a cancel made after a set wins";
    EXPECT_EQ(side->Functions().back(), "CancelAlarm");
}

TEST_F(NativeManagerAlarmTest, AFailedRowChangeEndsOnlyItsRequestBeforeTheNativeCall) {
    // The numbers in failing are positions of row changes, counted from zero. If nothing fails
    // earlier, 0 is the set's delete of 17, 1 its insert and 2 the plain delete of 30. A failed
    // change leaves no entry in the log.
    struct Row {
        std::set<int> failing;
        Texts_ log;
        Texts_ calls;
    };
    const Row table[] = {
        // The set's own cancel fails: no insert, nothing sent; the next request still runs.
        {{0}, {"delete 30"}, {"CancelAlarm"}},
        // The insert fails: the cancel went through, the set is not sent.
        {{1}, {"delete 17", "delete 30"}, {"CancelAlarm", "CancelAlarm"}},
        // The plain cancel fails.
        {{2}, {"delete 17", "insert 17 2026-12-18 11:15:00"}, {"CancelAlarm", "SetAlarm"}},
    };
    for (const Row& row : table) {
        // Every table row needs a new store, because the positions in failing count from the
        // store's first change.
        NativeManager::ResetForTests();
        rows = std::make_shared<test::FakeAlarmRows>();
        rows->failing = row.failing;
        NativeManager::SetAlarmRowStore(rows);
        side->ClearCalls();
        engine::LogCapture log;
        NativeManager::SetAlarm(m_now.AddHours(1), 17, 1, 17, "m", true, true);
        NativeManager::CancelAlarm(30);
        AwaitAlarms();
        EXPECT_EQ(rows->log, row.log);
        EXPECT_EQ(side->Functions(), row.calls);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    }
}

TEST_F(NativeManagerAlarmTest, TheVibrationOptionIsReadWhenTheReminderIsSent) {
    AppData::ResetForTests();
    AppData::current().option.SetVibrateEnable(true);
    // Id 0 sends no cancel first. Vibration is not an argument of SetAlarm but comes from the
    // option switched on above.
    NativeManager::SetAlarm(m_now.AddHours(1), 0, 1, 17, "m", false, true);
    AwaitAlarms();
    ASSERT_EQ(side->CountOf("SetAlarm"), 1u);
    EXPECT_NE(side->ArgsOf("SetAlarm")[0]->find(R"("soundon":"1","vibrateon":"1"})"), std::string::npos);
    AppData::ResetForTests();
}

// The default row store: the signed-in user's diary.
class NativeManagerDiaryAlarmTest : public NativeManagerAlarmTest {
protected:
    NativeManagerDiaryAlarmTest() {
        // Passing null takes the fake store out and brings the default one back.
        NativeManager::SetAlarmRowStore(nullptr);
        AppData::ResetForTests();
    }
    ~NativeManagerDiaryAlarmTest() override {
        // Jobs on the workers may still use the diary, so they finish before AppData is reset.
        de.DrainWorkers();
        AppData::ResetForTests();
    }
};

TEST_F(NativeManagerDiaryAlarmTest, RowsGoIntoTheDiaryAndWithoutOneNothingIsSent) {
    engine::LogCapture log;
    // With no diary open the request already ends at its own cancel, so not even CancelAlarm goes
    // out.
    NativeManager::SetAlarm(m_now.AddHours(1), 17, 1, 17, "m", true, true);
    AwaitAlarms();
    EXPECT_TRUE(side->calls().empty());
    EXPECT_TRUE(log.Contains("no diary is open"));

    auto db = std::make_shared<DBFever>();
    db->OpenDiaryFile("diary.bytes",
                      {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    ASSERT_TRUE(db->IsInit());
    AppData::current().dbFever = db;
    NativeManager::SetAlarm(m_now.AddHours(1), 17, 1, 17, "first", true, true);
    NativeManager::SetAlarm(m_now.AddHours(2), 17, 1, 17, "second", true, true);
    NativeManager::SetAlarm(m_now.AddHours(3), 10017, 1, 17, "repeat", true, true);
    NativeManager::CancelAlarm(10017);
    AwaitAlarms();
    HKeyValueData stored = Await(db->GetAlarmItemsAsync());
    // The second set of 17 replaces the row of the first, and 10017 is deleted again. One row is
    // left, at 10:15 plus two hours.
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored["0"]["alarm_id"].Value(), "17");
    EXPECT_EQ(stored["0"]["message"].Value(), "second");
    EXPECT_EQ(stored["0"]["date"].Value(), "2026-12-18 12:15:00");
    EXPECT_EQ(side->Functions(), (Texts_{"CancelAlarm", "SetAlarm", "CancelAlarm", "SetAlarm", "CancelAlarm",
                                         "SetAlarm", "CancelAlarm"}));
}

}  // namespace
