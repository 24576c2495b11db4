/*
 * Enters temperature readings through the fever manager and checks what each run writes, which
 * reminders it sets or cancels, which popup it shows and what it answers. Most tests are tables: a
 * row prepares records and the clock, drops the reminder requests recorded so far, runs one entry
 * to its end and compares the outcome. The runs act on a real diary database, so failures are
 * provoked there with triggers, a computed column or damage to the file itself. State left by one
 * row, such as records, popups, triggers and the unit, has to be undone before it can affect the
 * next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "features/fever/DiagnosisManager.h"
#include "features/fever/FeverManager.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/storage/HDBObject.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Log.h"
#include "tests/features/fever/RecordingFixture.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempDir.h"

using namespace vesko;

namespace {

using Lines = std::vector<std::string>;

// googletest builds a new fixture for each test, but the rows of a table share one, which is why
// the loops clear records and popups themselves.
class FeverManagerTest : public test::RecordingFixture {
protected:
    // Empty when there is no navigation or no current view, so a check that a screen is not on top
    // also holds then.
    static std::string TopViewName() {
        HView* view = Navigation::current() ? Navigation::current()->GetCurView() : nullptr;
        return view ? view->object().name() : "";
    }
    static std::string Member(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
        return a_row ? DiagnosisQuery::Member(*a_row, a_szKey) : "none";
    }
};

// A reminder needs three things together: a value of at least 38.5, no open episode and no
// hospital visit noted in the last 4 days. At 05:30 on the 18th that window starts on the 14th at
// 05:30, so a visit on the 15th blocks the reminder and one on the 13th does not. The time of day
// only picks the date: up to 06:59 it is 16:00 today, from 07:00 it is 16:00 tomorrow.
TEST_F(FeverManagerTest, TheHospitalReminderOnlyForAHighReadingThatOpensANewEpisode) {
    struct Row {
        const char* what;
        DateTime now;
        float value;
        std::function<void()> setUp;
        // When set, the run edits the first stored reading, so setUp of such a row must have added
        // one.
        bool modify;
        Lines hospital;
    };
    const auto none = [] {};
    const Row rows[] = {
        {"a first reading at 05:30: today 16:00",
         {2026, 12, 18, 5, 30, 0},
         38.6f,
         none,
         false,
         {"cancel 80007", "set 80007 2026-12-18 16:00:00 ko hospital"}},
        {"at 06:59 still today",
         {2026, 12, 18, 6, 59, 0},
         38.5f,
         none,
         false,
         {"cancel 80007", "set 80007 2026-12-18 16:00:00 ko hospital"}},
        {"at 07:00: tomorrow 16:00",
         {2026, 12, 18, 7, 0, 0},
         38.6f,
         none,
         false,
         {"cancel 80007", "set 80007 2026-12-19 16:00:00 ko hospital"}},
        {"below 38.5", {2026, 12, 18, 5, 30, 0}, 38.4f, none, false, {}},
        {"a hospital visit noted 3 days ago",
         {2026, 12, 18, 5, 30, 0},
         39.0f,
         [this] { AddRecord(4, "2026-12-15 09:00:00", R"("data_1":"3")"); },
         false,
         {}},
        {"a visit 5 days ago does not count",
         {2026, 12, 18, 5, 30, 0},
         39.0f,
         [this] { AddRecord(4, "2026-12-13 05:00:00", R"("data_1":"3")"); },
         false,
         {"cancel 80007", "set 80007 2026-12-18 16:00:00 ko hospital"}},
        {"another note kind in the 4 days does not count",
         {2026, 12, 18, 5, 30, 0},
         39.0f,
         [this] { AddRecord(4, "2026-12-17 09:00:00", R"("data_1":"4")"); },
         false,
         {"cancel 80007", "set 80007 2026-12-18 16:00:00 ko hospital"}},
        {"a second reading in an open episode",
         {2026, 12, 18, 5, 30, 0},
         40.0f,
         [this] { AddRecord(7, "2026-12-18 01:00:00", R"("data_1":"2026-12-18 01:00:00","data_2":"")"); },
         false,
         {}},
        {"a closed episode opens a new one",
         {2026, 12, 18, 5, 30, 0},
         38.6f,
         [this] {
             // A filled data_2 marks the episode as ended. The row before this one leaves it
             // empty, which keeps that episode open and suppresses the reminder.
             AddRecord(7, "2026-12-16 01:00:00",
                       R"("data_1":"2026-12-16 01:00:00","data_2":"2026-12-17 01:00:00")");
         },
         false,
         {"cancel 80007", "set 80007 2026-12-18 16:00:00 ko hospital"}},
        {"an edited reading",
         {2026, 12, 18, 5, 30, 0},
         39.0f,
         [this] { AddReading("2026-12-18 05:00:00", "37.0"); },
         true,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        m_now = row.now;
        row.setUp();
        // Discards the requests recorded by the set-up and by earlier rows, so that SentFor below
        // sees those of this run alone.
        Sent();
        Entry entry;
        entry.value = row.value;
        entry.feverTime = m_now.AddMinutes(-10);
        entry.checkTime = m_now;
        if (row.modify) entry.modify = Rows(1)[0];
        const auto run = Input(entry);
        EXPECT_TRUE(run->ok);
        EXPECT_EQ(SentFor(80007), row.hospital);
    }
}

// A list that cannot be read must not be taken for an empty one: empty sets the reminder,
// unreadable sets none. The failure also must not stop the run, so the reading, the episode and
// the later steps are checked in both rows. The second row shows that the query is bounded by
// date, since the bad note lies outside the window and is never evaluated.
TEST_F(FeverManagerTest, AnUnreadableHospitalVisitListSetsNoHospitalReminderAndKeepsTheReading) {
    struct Row {
        const char* what;
        const char* visit;  // the hospital-visit note's date
        Lines hospital;
    };
    const Row rows[] = {
        {"a visit in the 4 days makes the list unreadable: no reminder", "2026-12-16 09:00:00", {}},
        {"a visit before them is not read: the list reads empty",
         "2026-12-13 05:00:00",
         {"cancel 80007", "set 80007 2026-12-18 16:00:00 ko hospital"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        m_now = {2026, 12, 18, 5, 30, 0};
        AddRecord(4, row.visit, R"("data_1":"3")");
        // Reading a hospital-visit note now fails inside the statement (a column computed from malformed
        // JSON), so only a read whose rows hold such a note fails; every other read of the run goes through.
        ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery(
            "ALTER TABLE md_data ADD COLUMN unreadable GENERATED ALWAYS AS "
            "(CASE WHEN type=4 AND data_1='3' THEN json('{' || data_1) END) VIRTUAL"));
        Sent();
        Entry entry;
        entry.value = 39.0f;
        entry.feverTime = m_now.AddMinutes(-10);
        const auto run = Input(entry);
        EXPECT_TRUE(run->ok);
        EXPECT_EQ(run->calls, 1);
        EXPECT_EQ(SentFor(80007), row.hospital);
        EXPECT_EQ(Rows(7).Count(), 1) << "the episode is saved";
        ASSERT_EQ(Rows(1).Count(), 1) << "the reading is saved";
        // A whole value is stored without its decimal, so 39.0 becomes "39", while 38.6 elsewhere
        // keeps its digit.
        EXPECT_EQ(Member(Rows(1)[0], "data_1"), "39");
        EXPECT_EQ(ChildField("sensing_gaps"), "3") << "the steps after the reminder still ran";
        // The next row adds a column of the same name, which SQLite would refuse while this one
        // exists.
        ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("ALTER TABLE md_data DROP COLUMN unreadable"));
    }
}

TEST_F(FeverManagerTest, TheEpisodeAndTheReadingAreWrittenAsLaidOut) {
    m_now = {2026, 12, 18, 5, 30, 0};
    Entry entry;
    entry.value = 38.6f;
    // Half an hour before the clock, so the checks can tell the episode's start (fever time,
    // 05:00) from the date of its record (now, 05:30).
    entry.feverTime = DateTime{2026, 12, 18, 5, 0, 0};
    entry.groupID = "20261218053000";
    ASSERT_TRUE(Input(entry)->ok);
    HKeyValueData episodes = Rows(7);
    ASSERT_EQ(episodes.Count(), 1);
    EXPECT_EQ(Member(episodes[0], "data_1"), "2026-12-18 05:00:00");
    EXPECT_EQ(Member(episodes[0], "date"), "2026-12-18 05:30:00") << "a new reading's episode is dated now";
    HKeyValueData readings = Rows(1);
    ASSERT_EQ(readings.Count(), 1);
    const HKeyValueDataNode::Ptr r = readings[0];
    EXPECT_EQ(Member(r, "data_1"), "38.6");
    EXPECT_EQ(Member(r, "data_2"), "C");
    EXPECT_EQ(Member(r, "data_3"), "typed");
    EXPECT_EQ(Member(r, "data_4"), "0");
    EXPECT_EQ(Member(r, "data_5"), "");
    EXPECT_EQ(Member(r, "date"), "2026-12-18 05:30:00");
    EXPECT_EQ(Member(r, "group_id"), "20261218053000");
    EXPECT_EQ(ChildField("sensing_gaps"), "3");

    // An edit opening a new episode dates it at the fever time; an open episode's start moves to it.
    ClearRecords();
    AddReading("2026-12-18 05:20:00", "37.0");
    // The entry keeps its value of 38.6, so the edit has to turn the stored 37.0 into 38.6 in the
    // same row.
    entry.modify = Rows(1)[0];
    entry.feverTime = DateTime{2026, 12, 18, 4, 0, 0};
    ASSERT_TRUE(Input(entry)->ok);
    ASSERT_EQ(Rows(7).Count(), 1);
    EXPECT_EQ(Member(Rows(7)[0], "date"), "2026-12-18 04:00:00");
    EXPECT_EQ(Rows(1).Count(), 1) << "the edited reading is changed, not added";
    EXPECT_EQ(Member(Rows(1)[0], "data_1"), "38.6");

    // Back to a new reading. The episode opened by the edit at 04:00 is still open, so instead of
    // a second episode its start and its date both move to 03:00.
    entry.modify = nullptr;
    entry.feverTime = DateTime{2026, 12, 18, 3, 0, 0};
    ASSERT_TRUE(Input(entry)->ok);
    ASSERT_EQ(Rows(7).Count(), 1) << "the open episode is kept";
    EXPECT_EQ(Member(Rows(7)[0], "data_1"), "2026-12-18 03:00:00");
    EXPECT_EQ(Member(Rows(7)[0], "date"), "2026-12-18 03:00:00");
}

// The order matters when a run breaks off midway, as it decides what is already in the diary.
// Triggers in the database record it, which catches each write to the two tables whichever method
// makes it.
TEST_F(FeverManagerTest, TheEpisodeTheReadingAndTheChildAreWrittenInThatOrder) {
    auto& db = *diary().dbItem();
    ASSERT_TRUE(
        db.ExecuteNonQuery("CREATE TABLE write_log (n INTEGER PRIMARY KEY AUTOINCREMENT, what TEXT)"));
    // Both operations are logged because a step may insert a row or change an existing one; the
    // child, for instance, already exists and is updated.
    for (const char* op : {"INSERT", "UPDATE"}) {
        ASSERT_TRUE(db.ExecuteNonQuery(std::string("CREATE TRIGGER log_data_") + op + " AFTER " + op +
                                       " ON md_data BEGIN INSERT INTO write_log (what) VALUES ('type ' || "
                                       "NEW.type); END"));
        ASSERT_TRUE(
            db.ExecuteNonQuery(std::string("CREATE TRIGGER log_baby_") + op + " AFTER " + op +
                               " ON md_baby BEGIN INSERT INTO write_log (what) VALUES ('child'); END"));
    }
    Entry entry;
    entry.value = 38.2f;
    entry.convulsion = true;
    ASSERT_TRUE(Input(entry)->ok);
    std::optional<HKeyValueData> rows = diary().SelectQuery("what", "order by n", "write_log");
    ASSERT_TRUE(rows.has_value());
    std::vector<std::string> order;
    for (int i = 0; i < rows->Count(); ++i) {
        const std::string what = (*(*rows)[i])["what"].Value();
        // Neighbouring writes of the same kind are folded into one entry. The test fixes the order
        // of the steps, not how many statements a step uses.
        if (order.empty() || order.back() != what) order.push_back(what);
    }
    // The convulsion flag is the child's first write, before the reading; its code the last.
    EXPECT_EQ(order, (Lines{"type 7", "child", "type 1", "child"}));
}

TEST_F(FeverManagerTest, TheConvulsionFlagFollowsTheEntry) {
    // The false round comes second, after the flag has been stored as 1, so it proves that an
    // entry without a convulsion clears the flag and does not just leave it alone.
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        Entry entry;
        entry.convulsion = flag;
        ASSERT_TRUE(Input(entry)->ok);
        EXPECT_EQ(ChildField("convulsion"), flag ? "1" : "0");
    }
}

// The code stored on the child and the reminder go together: 3 asks for a new measurement in an
// hour, 6 in half an hour, while 0 and 4 only cancel what was set. The limits depend on the
// position: 37.5 counts as fever at the ear but 37.3 is enough at the armpit, and 35.5 is low at
// the ear only. A borderline 37.2 gets code 3 only if the earlier reading was a fever.
TEST_F(FeverManagerTest, TheNextMeasurementCodeAndTheReMeasureReminder) {
    struct Row {
        const char* what;
        int unit;
        const char* previous;  // ear reading 30 minutes ago in the unit, "" for none
        float value;
        int pos;
        const char* code;
        // The first cancel comes with every row here. Where a reminder is set, a second cancel
        // precedes it, so the list holds two cancels and one set.
        Lines remeasure;  // requests about id 7
    };
    const std::string inHour = "set 7 " + At(m_now.AddHours(1)) + " ko fever a";
    const std::string inHalf = "set 7 " + At(m_now.AddMinutes(30)) + " ko fever a";
    const Row rows[] = {
        {"37.2 after 38.2", 0, "38.2", 37.2f, 0, "3", {"cancel 7", "cancel 7", inHour}},
        {"37.2 after 37.0", 0, "37.0", 37.2f, 0, "0", {"cancel 7"}},
        {"37.2 alone", 0, "", 37.2f, 0, "0", {"cancel 7"}},
        {"37.5 is fever at the ear", 0, "", 37.5f, 0, "3", {"cancel 7", "cancel 7", inHour}},
        {"37.3 is fever at the armpit", 0, "", 37.3f, 1, "3", {"cancel 7", "cancel 7", inHour}},
        {"35.5 at the ear", 0, "", 35.5f, 0, "6", {"cancel 7", "cancel 7", inHalf}},
        {"35.5 at the armpit is not low", 0, "", 35.5f, 1, "0", {"cancel 7"}},
        {"40.0 at the ear", 0, "", 40.0f, 0, "4", {"cancel 7"}},
        {"39.5 at the armpit", 0, "", 39.5f, 1, "4", {"cancel 7"}},
        {"99.0 F after 100.4 F", 1, "100.4", 99.0f, 0, "3", {"cancel 7", "cancel 7", inHour}},
        {"99.0 F after 98.6 F", 1, "98.6", 99.0f, 0, "0", {"cancel 7"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        // Must precede the run, as the entry carries a bare number: 99.0 is meant in Fahrenheit,
        // about 37.2 C, and 100.4 F is 38.0 C.
        model().option.SetUnitTemp(row.unit);
        if (*row.previous) AddReading(Ago(30), row.previous, row.pos, row.unit == 0 ? "C" : "F");
        Sent();
        Entry entry;
        entry.value = row.value;
        entry.pos = row.pos;
        ASSERT_TRUE(Input(entry)->ok);
        EXPECT_EQ(ChildField("sensing_gaps"), row.code);
        EXPECT_EQ(SentFor(7), row.remeasure);
    }
}

TEST_F(FeverManagerTest, AReadingForAnEarlierTimeIsSavedAndArmsNothing) {
    AddRecord(7, Ago(60), R"("data_1":")" + Ago(60) + R"(","data_2":"")");
    AddReading(Ago(20), "36.5");
    SetChild("2024-12-18 00:00:00", "10");
    // Read after the records and the child are set up, so it is the value that the run itself must
    // leave unchanged.
    const std::string gapsBefore = ChildField("sensing_gaps");
    Sent();
    Entry entry;
    entry.value = 38.9f;
    entry.checkTime = m_now.AddMinutes(-40);
    ASSERT_TRUE(Input(entry)->ok);
    EXPECT_EQ(Rows(1).Count(), 2) << "saved";
    EXPECT_EQ(ChildField("sensing_gaps"), gapsBefore);
    EXPECT_EQ(Sent(), Lines{}) << "no reminder";
    EXPECT_EQ(TopPopup(), nullptr) << "no warning";
}

// The entered 38.2 alone would set a reminder in an hour. A dose 60 minutes ago suppresses even
// the cancel, so an earlier reminder stands. At 100 minutes the reminder moves to two hours after
// the dose, 120 - 100 = 20 minutes from now. At 180 minutes the two hours are over and the
// ordinary reminder applies.
TEST_F(FeverManagerTest, AReducerDoseDecidesTheReMeasureReminder) {
    struct Row {
        const char* what;
        // A negative number is a marker, not a time: the row then gets a dose of another medicine,
        // given 60 minutes ago.
        double minutesAgo;
        Lines remeasure;
    };
    const std::string inHour = "set 7 " + At(m_now.AddHours(1)) + " ko fever a";
    const Row rows[] = {
        {"100 minutes ago: the 2-hour reminder 20 minutes from now",
         100,
         {"cancel 7", "cancel 7", inHour, "cancel 7", "cancel 7",
          "set 7 " + At(m_now.AddMinutes(20)) + " ko reducer checked a"}},
        {"60 minutes ago: nothing changes", 60, {}},
        {"180 minutes ago: the ordinary reminder", 180, {"cancel 7", "cancel 7", inHour}},
        {"another medicine is no reducer", -1, {"cancel 7", "cancel 7", inHour}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        if (row.minutesAgo < 0)
            AddDose(Ago(60), "5", 1, "1");
        else
            AddDose(Ago(row.minutesAgo), "5", 1);
        Sent();
        Entry entry;
        entry.value = 38.2f;
        ASSERT_TRUE(Input(entry)->ok);
        EXPECT_EQ(SentFor(7), row.remeasure);
    }
}

// Needs a value of at least 38.0 and a vaccination note from the last day. The clock stands at
// 10:05 on the 18th, so the note of 05:05 is 5 hours old, while that of 09:00 on the 17th is just
// over 25 hours old and no longer counts.
TEST_F(FeverManagerTest, AFeverAfterAVaccinationArmsTheChecksAgainFromTheReading) {
    struct Row {
        const char* what;
        const char* note;  // vaccination note date, "" for none
        float value;
        bool rearmed;
    };
    const Row rows[] = {
        {"a fever 5 hours after a vaccination", "2026-12-18 05:05:00", 38.0f, true},
        {"no fever after it", "2026-12-18 05:05:00", 37.9f, false},
        {"no vaccination in the last day", "2026-12-17 09:00:00", 38.5f, false},
        {"no note at all", "", 39.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        if (*row.note) AddRecord(4, row.note, R"("data_1":"5")");
        Sent();
        Entry entry;
        entry.value = row.value;
        ASSERT_TRUE(Input(entry)->ok);
        // The check's id is the child's id plus 24000, so child 7 gets 24007.
        const Lines check = SentFor(7 + 24000);
        if (row.rearmed) {
            ASSERT_FALSE(check.empty());
            EXPECT_EQ(check.front(), "cancel 24007") << "cancelled before it is set again";
            // Searching backwards from position 0 can match only at the start, so this compares
            // the id and the time, 24 hours from the reading, and leaves the rest of the line
            // open.
            EXPECT_EQ(check.back().rfind("set 24007 " + At(m_now.AddHours(24)), 0), 0u) << check.back();
        } else {
            EXPECT_EQ(check, Lines{});
        }
    }
}

// Only a rise of two degrees or more warns. 36.5 to 38.8 is 2.3 and 36.8 to 38.8 exactly 2.0, so
// the limit itself counts; 37.0 to 38.9 is 1.9 and stays silent, as does a fall of three degrees.
TEST_F(FeverManagerTest, AJumpOfTwoDegreesWithinTheHourWarns) {
    struct Row {
        const char* what;
        const char* previous;
        int previousPos;
        float value;
        bool warns;
    };
    const Row rows[] = {
        {"36.5 then 38.8", "36.5", 1, 38.8f, true},
        {"36.8 then 38.8 is exactly two", "36.8", 0, 38.8f, true},
        {"37.0 then 38.9", "37.0", 0, 38.9f, false},
        {"a fall", "39.5", 0, 36.5f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        // A warning left by the previous row would be read as this row's message, so all popups
        // are closed first, with passes between the pops for the engine to act on each.
        while (TopPopup()) {
            Navigation::current()->PopPopup();
            world.engine.StepPasses(2);
        }
        AddReading(Ago(30), row.previous, row.previousPos);
        Entry entry;
        entry.value = row.value;
        ASSERT_TRUE(Input(entry)->ok);
        EXPECT_EQ(TopPopupMessage(), row.warns ? "ko spark" : "");
        EXPECT_EQ(Rows(1).Count(), 2) << "the reading stays saved";
    }
}

TEST_F(FeverManagerTest, TheRunReadsItsRecordsOnAWorker) {
    // Every read of the run: the episode, the 12 hours at the position, the vaccination note and the day
    // after it, the doses and the last hour. Over a long diary each is milliseconds of a frame.
    AddRecord(4, "2026-12-18 05:05:00", R"("data_1":"5")");
    AddReading(Ago(30), "35.9");
    AddDose(Ago(180), "5", 1);
    Sent();
    const std::thread::id mainThread = std::this_thread::get_id();
    Lines onMain;
    // The callback may run on the worker that logs. It appends only when called on the main
    // thread, so onMain needs no lock.
    const int subscription =
        engine::Log::Subscribe([&](engine::LogLevel, const std::string& a_strMessage, const std::string&) {
            if (std::this_thread::get_id() == mainThread &&
                a_strMessage.find("HDBObject: select from md_data") != std::string::npos)
                onMain.push_back(a_strMessage);
        });
    // Switches on the logging of the selects that the subscriber looks for. It spans just the run,
    // so the fixture's own reads on the main thread before and after it are not counted.
    HDBObject::DEBUG_MODE = true;
    Entry entry;
    entry.value = 38.0f;
    const auto run = Input(entry);
    HDBObject::DEBUG_MODE = false;
    // Unsubscribed before the first assertion, because a failed ASSERT leaves the test and the
    // callback refers to its local variables.
    engine::Log::Unsubscribe(subscription);
    ASSERT_TRUE(run->ok);
    EXPECT_EQ(onMain, Lines{});
    // What the steps decided from the rows read.
    EXPECT_EQ(ChildField("sensing_gaps"), "3");
    EXPECT_EQ(TopPopupMessage(), "ko spark") << "two degrees above the reading of 30 minutes ago";
    const Lines check = SentFor(7 + 24000);
    ASSERT_FALSE(check.empty()) << "the vaccination checks armed again";
    EXPECT_EQ(check.front(), "cancel 24007");
}

TEST_F(FeverManagerTest, ADeliveredResultAnswersAtOnceAndOpensTheResultScreenASecondLater) {
    const HKeyValueDataNode::Ptr result = HKeyValueDataNode::CreateFromJsonString(
        R"({"_id":"-50","type":"3","data_1":"3_0_0_0_0_0_0_0_0","date":")" + At(m_now) + "\"}");
    // Replaces the sync with a step that answers at once, so the only delay left to measure is the
    // one before the screen opens.
    manager().SetSyncStep([result](DiagnosisManager::ResultCallback a_cb) { a_cb(true, result); });
    Entry entry;
    entry.value = 38.2f;
    entry.showGuide = true;
    const auto run = StartInput(entry);
    ASSERT_TRUE(world.StepUntil([run] { return run->called; }));
    EXPECT_TRUE(run->ok);
    EXPECT_EQ(run->result, result);
    EXPECT_NE(TopViewName(), "ViewResult");
    world.engine.te().StepSeconds(0.9);
    EXPECT_NE(TopViewName(), "ViewResult") << "not before the second";
    world.engine.te().StepSeconds(0.2);
    EXPECT_EQ(TopViewName(), "ViewResult");
}

// Without the guide no assessment is asked for, and having no result is then a success. Callers
// must look at ok to tell this from a failure, which also comes with a null result.
TEST_F(FeverManagerTest, WithoutTheAssessmentTheRunAnswersTrueAndNone) {
    Entry entry;
    entry.showGuide = false;
    const auto run = Input(entry);
    EXPECT_TRUE(run->ok);
    EXPECT_EQ(run->result, nullptr);
    EXPECT_EQ(run->calls, 1);
}

// The episode is written before the reading, so the two rows stop the run at different points. In
// both, the caller must get exactly one answer, and neither a reminder nor an assessment may
// follow, although showGuide asks for one.
TEST_F(FeverManagerTest, AFailedSaveShowsTheErrorOnceAndAnswersFalse) {
    struct Row {
        const char* what;
        const char* type;
    };
    const Row rows[] = {{"the episode", "7"}, {"the reading", "1"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        while (TopPopup()) {
            Navigation::current()->PopPopup();
            world.engine.StepPasses(2);
        }
        // Refuses inserts of the one record type and lets all other writes through, so the failure
        // falls on the chosen step.
        ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery(
            std::string("CREATE TRIGGER refuse BEFORE INSERT ON md_data WHEN NEW.type=") + row.type +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Sent();
        Entry entry;
        entry.value = 38.0f;
        entry.showGuide = true;
        const auto run = Input(entry);
        EXPECT_FALSE(run->ok);
        EXPECT_EQ(run->result, nullptr);
        EXPECT_EQ(run->calls, 1);
        EXPECT_EQ(TopPopupMessage(), "ko error");
        EXPECT_EQ(Rows(1).Count(), 0);
        EXPECT_EQ(Sent(), Lines{}) << "nothing armed after the failure";
        // The next row creates a trigger of the same name, and while this one existed it would
        // also refuse the episode there.
        ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("DROP TRIGGER refuse"));
    }
}

// The diary file as a phone's storage can leave it: each failure's kind reaches the alert.
TEST_F(FeverManagerTest, AFailedSaveTellsWhetherTheDiskIsFullTheFileReadOnlyOrDamaged) {
    const std::filesystem::path file = diary().GetDBPath();
    struct Case {
        const char* what;
        std::function<void()> damage;
        bool diskFull;
        const char* told;
    };
    const Case cases[] = {
        {"a full disk", [] {}, true, "ko full"},
        // A write version above 2 in the header: SQLite reads the file and writes none of it.
        {"a read-only file",
         [&] {
             // Opening for both reading and writing keeps the contents, so only the byte at offset
             // 18 changes.
             std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(18);
             io.put(static_cast<char>(3));
         },
         false, "ko read-only"},
        {"an index page zeroed",
         [&] {
             // The index's first page is looked up while the file is still whole, since its number
             // depends on how the schema was created.
             const auto page = diary().dbItem()->ExecuteQuery(
                 "SELECT rootpage, (SELECT page_size FROM pragma_page_size) AS size FROM sqlite_master "
                 "WHERE name='md_data_baby_date'");
             ASSERT_TRUE(page && page->Rows.size() == 1);
             const auto root = std::get<int64_t>(page->Rows[0]["rootpage"]);
             const auto size = std::get<int64_t>(page->Rows[0]["size"]);
             std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
             // SQLite counts pages from 1, so page n starts at (n - 1) * size; page 5 of 4096
             // bytes would begin at 16384. A page of zeros is no valid index page, so a write that
             // has to update the index fails.
             io.seekp(static_cast<std::streamoff>((root - 1) * size));
             const std::string zeros(static_cast<size_t>(size), '\0');
             io.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
         },
         false, "ko damaged"},
    };
    // Taken before the first damage. Each case starts from these bytes, and the end of the test
    // puts them back, so no case inherits the damage of another.
    const std::string sound = test::TempDir::Read(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (TopPopup()) {
            Navigation::current()->PopPopup();
            world.engine.StepPasses(2);
        }
        // The unnamed stream closes at the end of this statement, so the bytes are written out
        // before damage opens the same file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << sound;
        c.damage();
        Entry entry;
        entry.value = 38.0f;
        std::shared_ptr<Run> run;
        {
            // The limit ends with this block, so it covers the run alone and the later rewriting
            // of the file is not hindered by it.
            std::optional<test::ScopedFileSizeLimit> full;
            if (c.diskFull) full.emplace(1);
            run = Input(entry);
        }
        EXPECT_FALSE(run->ok);
        EXPECT_EQ(TopPopupMessage(), c.told);
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << sound;
}

// The accepted ranges are 34.0 to 41.0 in Celsius and 93.0 to 105.0 in Fahrenheit, ends included,
// at positions 0 and 1. Not-a-number has its own row because each ordering comparison with it is
// false, so a plain test for too low or too high would let it through.
TEST_F(FeverManagerTest, AnImplausibleEntryWritesNothingAndAnswersFalse) {
    struct Row {
        const char* what;
        int unit;
        float value;
        int pos;
    };
    const Row rows[] = {
        {"not a number", 0, std::numeric_limits<float>::quiet_NaN(), 0},
        {"too high in Celsius", 0, 41.5f, 0},
        {"too low in Celsius", 0, 33.0f, 0},
        {"a step below 34.0", 0, 33.9f, 0},
        {"a step above 41.0", 0, 41.1f, 0},
        {"a step below 93.0", 1, 92.9f, 0},
        {"a step above 105.0", 1, 105.1f, 0},
        {"a Celsius value for a Fahrenheit user", 1, 38.0f, 0},
        {"an unknown position", 0, 38.0f, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        model().option.SetUnitTemp(row.unit);
        Entry entry;
        entry.value = row.value;
        entry.pos = row.pos;
        const auto run = Input(entry);
        EXPECT_FALSE(run->ok);
        EXPECT_EQ(run->calls, 1);
        // The records are not cleared between these rows, so a single refused entry that wrote
        // something would make the following rows fail too.
        EXPECT_EQ(Rows(1).Count(), 0);
        EXPECT_EQ(Rows(7).Count(), 0);
        EXPECT_EQ(TopPopupMessage(), "ko temp_not_recorded") << "the parent is told";
        while (TopPopup()) {
            Navigation::current()->PopPopup();
            world.engine.StepPasses(2);
        }
    }
    // 100.4 lies far above the Celsius range but inside the Fahrenheit one, so it passes only if
    // the range follows the unit.
    model().option.SetUnitTemp(1);
    Entry entry;
    entry.value = 100.4f;
    EXPECT_TRUE(Input(entry)->ok) << "the bound moves with the unit";

    // Both ends of each range are recordable.
    for (const Row& edge : {Row{"34.0", 0, 34.0f, 0}, Row{"41.0", 0, 41.0f, 0}, Row{"93.0 F", 1, 93.0f, 0},
                            Row{"105.0 F", 1, 105.0f, 0}}) {
        SCOPED_TRACE(edge.what);
        // These entries are accepted and therefore stored, unlike the refused ones above, so each
        // edge needs an empty diary for its count of one.
        ClearRecords();
        model().option.SetUnitTemp(edge.unit);
        entry.value = edge.value;
        EXPECT_TRUE(Input(entry)->ok);
        EXPECT_EQ(Rows(1).Count(), 1);
        while (TopPopup()) {
            Navigation::current()->PopPopup();
            world.engine.StepPasses(2);
        }
    }
}

TEST_F(FeverManagerTest, WithoutAChildNothingIsWritten) {
    // The condition matches every row, so no child is left. The cached list has to be rebuilt
    // afterwards, or it would still hold the deleted child.
    ASSERT_TRUE(diary().DeleteQuery("1=1", "md_baby"));
    model().DataCache.UpdateBabyListCache();
    const auto run = Input(Entry{});
    EXPECT_FALSE(run->ok);
    EXPECT_EQ(run->calls, 1);
    // Asks the table directly with no filter, so a record written under any child id or type would
    // be found.
    std::optional<HKeyValueData> rows = diary().SelectQuery("_id", "", "md_data");
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->Count(), 0) << "no record of any child";
}

}  // namespace
