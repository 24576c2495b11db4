/*
 * Checks the assessment request that DiagnosisManager builds from a child's diary. A test writes
 * readings, doses, vaccinations or companion records, sends a request on a fixed clock, and looks
 * at one of two results: the manager's feverData, filled when Send returns, or the stored JSON,
 * which reaches the queue only on later engine passes. Records stay in the diary until
 * ClearRecords, so table tests clear before each case. A send without a reading of the last four
 * hours at the asked position ends at once and queues nothing, which is why tests of doses and
 * vaccinations add one at 10:00.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/fever/DiagnosisManager.h"
#include "framework/core/data/HString.h"
#include "tests/features/fever/DiagnosisFixture.h"

using namespace vesko;

namespace {

class DiagnosisManagerTest : public test::DiagnosisFixture {
protected:
    struct Reading {
        const char* time;  // on the request day
        const char* value;
        int pos = 0;
        const char* unit = "C";
    };
    void AddReadings(const std::vector<Reading>& a_readings) {
        // Puts the request day in front, so the time has to be hh:mm:ss; MeanOverHours adds its
        // readings itself because some lie on earlier days.
        for (const Reading& r : a_readings)
            AddReading(std::string("2026-12-18 ") + r.time, r.value, r.pos, r.unit);
    }
    // The request built by a send at the request time.
    const DiagnosisManager::FeverData& Build(int a_nPos = 0) {
        // The fields are filled before Send returns, so no engine pass is needed. The answer is a
        // reference into the manager and shows the values of the next send after another call.
        Send(a_nPos);
        return manager().feverData();
    }
};

}  // namespace

// The last four hours are split into three windows, and each window gives its newest reading.
// tempCnt counts the windows that have a reading, not the readings, and the values close up over
// an empty window: with only 08:30 and 07:30, temp is 38.1 from the second window and prevTemp
// 37.8 from the third.
TEST_F(DiagnosisManagerTest, TheNewestReadingOfEachWindowAtThePosition) {
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        int pos;
        int tempCnt;
        float temp, prevTemp, prevprevTemp;
    };
    // Counted back from 10:05, the readings of 10:00 and 09:40 share the first window, so 39.4 is
    // not used. 06:30 is 3 h 35 min back and still counts; 06:00 is 4 h 5 min back and does not. A
    // value that is no number still fills its window, giving tempCnt 1 with temp 0. In Fahrenheit,
    // (100.4 - 32) x 5 / 9 = 38.0.
    const std::vector<Case> cases = {
        {"two in the first window, one in the second",
         {{"10:00:00", "38.4"}, {"09:40:00", "39.4"}, {"08:30:00", "38.1"}},
         0,
         2,
         38.4f,
         38.1f,
         0},
        {"one more in the third window",
         {{"10:00:00", "38.4"}, {"09:40:00", "39.4"}, {"08:30:00", "38.1"}, {"07:00:00", "37.9"}},
         0,
         3,
         38.4f,
         38.1f,
         37.9f},
        {"all three windows",
         {{"10:00:00", "38.4"}, {"08:30:00", "38.1"}, {"06:30:00", "37.9"}},
         0,
         3,
         38.4f,
         38.1f,
         37.9f},
        {"only the second and third windows",
         {{"08:30:00", "38.1"}, {"07:30:00", "37.8"}},
         0,
         2,
         38.1f,
         37.8f,
         0},
        {"an armpit reading is not in an ear request's windows",
         {{"10:00:00", "38.4"}, {"09:00:00", "39.0", 1}, {"07:30:00", "37.8"}},
         0,
         2,
         38.4f,
         37.8f,
         0},
        {"an armpit request", {{"10:00:00", "38.4"}, {"09:00:00", "39.0", 1}}, 1, 1, 39.0f, 0, 0},
        {"a value that is no number reads as 0", {{"10:00:00", "warm"}}, 0, 1, 0, 0, 0},
        {"Fahrenheit readings travel in Celsius", {{"10:00:00", "100.4", 0, "F"}}, 0, 1, 38.0f, 0, 0},
        {"older than four hours is in no window",
         {{"10:00:00", "38.4"}, {"06:00:00", "39.9"}},
         0,
         1,
         38.4f,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Readings left from the case before would fill windows that this case needs empty.
        ClearRecords();
        AddReadings(c.readings);
        const auto& data = Build(c.pos);
        EXPECT_EQ(data.tempCnt, c.tempCnt);
        EXPECT_FLOAT_EQ(data.temp, c.temp);
        EXPECT_FLOAT_EQ(data.prevTemp, c.prevTemp);
        EXPECT_FLOAT_EQ(data.prevprevTemp, c.prevprevTemp);
        EXPECT_EQ(data.fever_pos, c.pos);
    }
}

// The whole text is compared, so the order of the keys, the quotes around numbers and the absence
// of further keys are fixed along with the values.
TEST_F(DiagnosisManagerTest, TheQueuedRequestIsTheGoldenText) {
    AddReadings({{"10:00:00", "38.5"}, {"09:40:00", "39.1"}, {"08:30:00", "38.2"}});
    auto outcome = Send(0, "20261218100000");
    // Send returns before the request is stored or answered, so this and the next check have to
    // come before the first pass.
    EXPECT_FALSE(outcome->called);
    EXPECT_TRUE(Queue().empty()) << "the request is stored on the next pass";

    ASSERT_TRUE(world.StepUntil([&] { return outcome->called; }));
    EXPECT_FALSE(outcome->ok) << "nobody is signed in, so the sync sends nothing";
    const auto queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(HString::ToDateTimeToA(queue[0].RegDt), "2026-12-18 10:05:01");
    EXPECT_EQ(queue[0].SortOrder, "5000");
    ASSERT_TRUE(queue[0].Data);
    // The three readings fall into two windows, hence tempCnt 2 with 38.5 and 38.2, and they are
    // too few for the mean, so avgFever is 0. The child, born 2024-12-18, is 2 x 365 = 730 days
    // old, and 10 kg x 0.4 gives the onceAllowance of 4. A lastReducerKind of -1 means no recent
    // dose. The date is one second after the request time, and the group id comes last.
    EXPECT_EQ(queue[0].Data->ToJsonString(),
              R"({"temp":"38.5","prevTemp":"38.2","prevprevTemp":"0","tempCnt":"2","avgFever":"0",)"
              R"("born_to_day":"730","reducer2hours":"0","convulsion":"0","above_volume_1":"22",)"
              R"("above_volume_2":"20","onceAllowance":"4","lastReducerKind":"-1","checkVaccination":"0",)"
              R"("lastVaccination":"0","fever_pos":"0","fever_unit":"C","baby_id":"7",)"
              R"("date":"2026-12-18 10:05:01","group_id":"20261218100000"})");
}

TEST_F(DiagnosisManagerTest, FieldsOfTheChildAndTheUnit) {
    AddReadings({{"10:00:00", "38.5"}});
    // Writes child 7 again with other data. The reading added before stays valid, as it belongs to
    // the id.
    SetChild("2015-06-01 00:00:00", "33.3", "1");
    model().option.SetUnitTemp(1);
    const auto& data = Build();
    // Eleven years with three leap days make 4018 days and 1 June to 18 December adds 200; the 10
    // h 5 min of the last day do not count.
    EXPECT_EQ(data.born_to_day, 4218);  // 2015-06-01 to 2026-12-18 10:05
    EXPECT_EQ(data.convulsion, 1);
    EXPECT_FLOAT_EQ(data.onceAllowance, 13.5f);  // 33.3 x 0.4 = 13.32, doubled 26.64, rounded 27
    EXPECT_EQ(data.fever_unit, "F");
    EXPECT_EQ(data.date, "2026-12-18 10:05:01");
    EXPECT_EQ(data.baby_id, 7);
}

TEST_F(DiagnosisManagerTest, ASelectionThatIsGoneFallsBackToTheFirstChild) {
    AddReadings({{"10:00:00", "38.5"}});
    // No child has id 99 and 7 is the only one in the diary, so the request must carry id 7 and
    // the readings of 7.
    model().DataCache.SetSelBabyID(99);
    auto outcome = Send();
    EXPECT_EQ(manager().feverData().baby_id, 7);
    EXPECT_FLOAT_EQ(manager().feverData().temp, 38.5f);
    ASSERT_TRUE(world.StepUntil([&] { return outcome->called; }));
    EXPECT_EQ(Queue().size(), 1u);
}

TEST_F(DiagnosisManagerTest, NoReadingAnswersAtOnceAndQueuesNothing) {
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        int pos;
    };
    const std::vector<Case> cases = {
        {"no reading", {}, 0},
        {"only armpit readings for an ear request", {{"10:00:00", "38.5", 1}}, 0},
        {"only readings older than four hours", {{"06:00:00", "38.5"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        AddReadings(c.readings);
        auto outcome = Send(c.pos);
        // Checked without a pass in between: this answer comes from within Send, while a request
        // that is stored gets its answer on a later pass.
        EXPECT_TRUE(outcome->called);
        EXPECT_FALSE(outcome->ok);
        EXPECT_EQ(outcome->result, nullptr);
        // A request stored by mistake would reach the queue only on a later pass, so the empty
        // queue proves something only after these two steps.
        world.engine.StepPasses(3);
        world.engine.DrainWorkers();
        EXPECT_TRUE(Queue().empty());
    }
}

// Each older reading weighs by the hours until the next newer one, and the newest has no weight of
// its own. The result is 0 unless there are at least four readings, they span long enough, and
// their mean is above the limit for the request's position.
TEST_F(DiagnosisManagerTest, TwelveHourEmergencyMean) {
    struct Case {
        const char* name;
        std::vector<Reading> readings;  // the newest first
        int pos;
        float avgFever;
    };
    // A span of 8 hours gives 0, while the 9 hours from 01:00 to 10:00 in the armpit case are
    // enough. In the weighed case the newest reading, 36.0, does not lower the mean, and 394 / 10
    // = 39.4 passes the ear limit. That limit is strict: a mean of exactly 39.0 gives 0. Readings
    // of both positions enter the mean, but the request's position sets the limit, so 38.8 is
    // above 38.5 for the armpit and not above 39.0 for the ear.
    const std::vector<Case> cases = {
        {"five of 39.5 over 10 hours",
         {{"10:00:00", "39.5"},
          {"07:30:00", "39.5"},
          {"05:00:00", "39.5"},
          {"02:30:00", "39.5"},
          {"00:00:00", "39.5"}},
         0,
         39.5f},
        {"five of 39.5 over 8 hours",
         {{"10:00:00", "39.5"},
          {"08:00:00", "39.5"},
          {"06:00:00", "39.5"},
          {"04:00:00", "39.5"},
          {"02:00:00", "39.5"}},
         0,
         0},
        {"four of 39.0 are not above 39.0",
         {{"10:00:00", "39.0"}, {"06:00:00", "39.0"}, {"03:00:00", "39.0"}, {"00:00:00", "39.0"}},
         0,
         0},
        {"three are too few", {{"10:00:00", "40.0"}, {"05:00:00", "40.0"}, {"00:00:00", "40.0"}}, 0, 0},
        {"older readings weigh by the hours to the next",
         {{"10:00:00", "36.0"}, {"09:00:00", "40.0"}, {"03:00:00", "39.0"}, {"00:00:00", "40.0"}},
         0,
         39.4f},  // (40 x 1 + 39 x 6 + 40 x 3) / 10
        {"every position counts; armpit is alarming above 38.5",
         {{"10:00:00", "38.8", 1}, {"07:00:00", "38.8", 0}, {"04:00:00", "38.8", 1}, {"01:00:00", "38.8", 0}},
         1,
         38.8f},
        {"an ear request with the same readings",
         {{"10:00:00", "38.8", 0}, {"07:00:00", "38.8", 1}, {"04:00:00", "38.8"}, {"01:00:00", "38.8"}},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        AddReadings(c.readings);
        EXPECT_FLOAT_EQ(Build(c.pos).avgFever, c.avgFever);
    }

    // Readings that all share one time have no span to divide by: the mean stays 0.
    ClearRecords();
    EXPECT_FALSE(Send()->ok);
    for (int i = 0; i < 4; ++i) AddReading("2026-12-18 00:00:00", "40.0");
    // Called directly because readings of 00:00 are more than four hours old and are in no window
    // of a send. Four of them satisfy the count, but the hours between them add up to 0, and 0 / 0
    // would not be a number.
    manager().Check12Emergency(0, m_now);
    EXPECT_EQ(manager().feverData().avgFever, 0);
}

TEST_F(DiagnosisManagerTest, MeanOverHours) {
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        int hours;
        float mean;
    };
    // Over 48 hours the oldest reading must lie at least 45 hours back. 2026-12-16 13:05:00 is
    // exactly that, and one second later the result is 0. The gaps are 24, 12 and 9 hours, so the
    // mean is (936 + 456 + 360) / 45, about 38.93; the newest 38.0 only ends the last gap. Unlike
    // the emergency mean, this one is returned although it is not above 39.0.
    const std::vector<Case> cases = {
        {"the oldest of four is later than t - 45 h",
         {{"10:05:00", "38.0"},
          {"2026-12-17 10:05:00", "39.0"},
          {"2026-12-16 22:05:00", "38.0"},
          {"2026-12-16 13:05:01", "40.0"}},
         48,
         0},
        {"four reaching back 45 hours",
         {{"10:05:00", "38.0"},
          {"2026-12-17 10:05:00", "39.0"},
          {"2026-12-16 22:05:00", "38.0"},
          {"2026-12-16 13:05:00", "40.0"}},
         48,
         1752.f / 45.f},  // (39 x 24 + 38 x 12 + 40 x 9) / 45
        {"every position counts",
         {{"10:05:00", "38.0", 1},
          {"2026-12-17 10:05:00", "39.0", 0},
          {"2026-12-16 22:05:00", "38.0", 1},
          {"2026-12-16 13:05:00", "40.0", 0}},
         48,
         1752.f / 45.f},
        {"three",
         {{"10:00:00", "38.0"}, {"2026-12-17 10:00:00", "39.0"}, {"2026-12-16 10:00:00", "38.0"}},
         48,
         0},
        {"four at one time",
         {{"10:00:00", "38.0"}, {"10:00:00", "38.0"}, {"10:00:00", "38.0"}, {"10:00:00", "38.0"}},
         3,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        for (const Reading& r : c.readings) {
            const std::string time = r.time;
            // hh:mm:ss has 8 characters, so a longer text already brings its own date.
            AddReading(time.size() > 8 ? time : "2026-12-18 " + time, r.value, r.pos, r.unit);
        }
        EXPECT_NEAR(manager().GetAvgTemp(0, m_now, c.hours), c.mean, 1e-4);
    }
}

// The two results are what is left of the day's limits, the first for acetaminophen and the second
// for ibuprofen and dexibuprofen together, in ml under 12 years and in mg from 12 on. The day is
// the calendar day: a dose at 23:59:59 the evening before is out, although it is only about ten
// hours old.
TEST_F(DiagnosisManagerTest, TodaysDosesAgainstTheDailyLimits) {
    struct Dose {
        const char* time;
        const char* ml;
        int kind;
        // Goes into data_1 of the record. Doses with "0" count against the limits; the one with
        // "1" does not.
        const char* medicine = "0";
    };
    struct Case {
        const char* name;
        const char* birthday;
        const char* weight;
        std::vector<Dose> doses;
        float above1, above2;
    };
    const char* under12 = "2024-12-18 00:00:00";
    const char* over12 = "2013-01-01 00:00:00";
    // From 12 on, 10 ml acetaminophen take 320 mg off 1000, 10 ml ibuprofen 200 off 800, and 5 ml
    // dexibuprofen alone 60 off its own 600. On a mixed day dexibuprofen is scaled by the two
    // maxima, 800 / 600: its 60 mg count as 80, so 800 - 200 - 80 = 520, and under 12 its 3 ml
    // count as 4, so 20 - 4 - 4 = 12. Alone under 12 it has a limit of 10 ml, and 3 ml leave 7.
    // Nothing is held at 0: 22 - 25 gives -3.
    const std::vector<Case> cases = {
        {"10 kg: 5 ml acetaminophen, 4 ml ibuprofen",
         under12,
         "10",
         {{"08:00:00", "5", 1}, {"09:00:00", "4", 2}},
         17,
         16},
        {"yesterday and other medicines do not count",
         under12,
         "10",
         {{"2026-12-17 23:59:59", "5", 1}, {"09:00:00", "4", 2, "1"}},
         22,
         20},
        {"a 13-year-old in milligrams",
         over12,
         "40",
         {{"08:00:00", "10", 1}, {"09:00:00", "10", 2}},
         680,
         600},
        {"dexibuprofen alone under 12: its own ml maximum", under12, "10", {{"09:00:00", "3", 3}}, 22, 7},
        {"dexibuprofen alone from 12: the third row", over12, "40", {{"09:00:00", "5", 3}}, 1000, 540},
        {"a mixed day under 12 counts dexibuprofen as ibuprofen",
         under12,
         "10",
         {{"08:00:00", "4", 2}, {"09:00:00", "3", 3}},
         22,
         12},
        {"a mixed day from 12", over12, "40", {{"08:00:00", "10", 2}, {"09:00:00", "5", 3}}, 1000, 520},
        {"over the limit goes negative",
         under12,
         "10",
         {{"08:00:00", "15", 1}, {"09:00:00", "10", 1}},
         -3,
         20},
        {"an amount that is no number reads as 0", under12, "10", {{"08:00:00", "lots", 1}}, 22, 20},
        {"a weight that is no number gives limits of 0", under12, "heavy", {{"08:00:00", "2", 1}}, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        SetChild(c.birthday, c.weight);
        // The value does not matter for the limits; the reading is there so that the send does not
        // end before the doses are looked at.
        AddReading("2026-12-18 10:00:00", "38.5");
        for (const Dose& d : c.doses) {
            const std::string time = d.time;
            AddDose(time.size() > 8 ? time : "2026-12-18 " + time, d.ml, d.kind, d.medicine);
        }
        const auto& data = Build();
        EXPECT_FLOAT_EQ(data.above_volume_1, c.above1);
        EXPECT_FLOAT_EQ(data.above_volume_2, c.above2);
    }
}

TEST_F(DiagnosisManagerTest, AMixedDayWithoutADexibuprofenMaximumCountsTheAmountsAsTheyAre) {
    // A maximum of 0 leaves the scaling without a divisor, so the 3 ml count as 3 and 20 - 4 - 3 =
    // 13 remain, where a maximum of 600 leaves 12.
    SetMaxima("1000", "800", "0");
    AddReading("2026-12-18 10:00:00", "38.5");
    AddDose("2026-12-18 08:00:00", "4", 2);
    AddDose("2026-12-18 09:00:00", "3", 3);
    EXPECT_FLOAT_EQ(Build().above_volume_2, 13);
}

TEST_F(DiagnosisManagerTest, RecentDoses) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> doses;  // time, kind
        bool reducer2hours;
        int lastReducerKind;
    };
    // The two results look back over different spans. The dose of 09:05 is 1 hour old and sets
    // reducer2hours. The one of 08:00 is 2 h 5 min old and does not, but it still gives
    // lastReducerKind, and as the newer of two it wins over 06:30. At 06:00 a dose is more than
    // four hours old and the kind is -1, for none.
    const std::vector<Case> cases = {
        {"none", {}, false, -1},
        {"one 1 hour ago", {{"09:05:00", 2}}, true, 2},
        {"one 3 hours ago", {{"07:05:00", 3}}, false, 3},
        {"the newest of two", {{"06:30:00", 1}, {"08:00:00", 2}}, false, 2},
        {"older than four hours", {{"06:00:00", 1}}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        AddReading("2026-12-18 10:00:00", "38.5");
        for (const auto& [time, kind] : c.doses) AddDose(std::string("2026-12-18 ") + time, "2", kind);
        const auto& data = Build();
        EXPECT_EQ(data.reducer2hours, c.reducer2hours);
        EXPECT_EQ(data.lastReducerKind, c.lastReducerKind);
    }
}

// checkVaccination tells whether a febrile reading followed a vaccination of the last 72 hours.
// lastVaccination then goes from 1 to 3, and is 0 when checkVaccination is 0.
TEST_F(DiagnosisManagerTest, AFeverAfterAVaccination) {
    struct Case {
        const char* name;
        double vaccinatedHoursAgo;
        std::vector<std::pair<double, const char*>> readings;  // hours after the vaccination, value
        int pos;
        int checkVaccination, lastVaccination;
        int readingPos = 0;
    };
    // Days are spans of 24 hours from the vaccination, so at 30 hours the second day is running
    // and at 60 the third. At 30 hours, one febrile reading on the first day gives 1 and two give
    // 2. At 60 hours, one on the second day gives 2 and two give 3. At the ear 37.6 is febrile and
    // 37.4 is not; at the armpit 37.3 already is.
    const std::vector<Case> cases = {
        {"30 hours ago, one febrile reading 10 hours after", 30, {{10, "38.0"}}, 0, 1, 1},
        {"two febrile readings on the first day, none later, at 50 hours",
         50,
         {{5, "38.0"}, {10, "38.2"}},
         0,
         1,
         3},
        {"within the first day", 10, {{3, "37.6"}}, 0, 1, 1},
        {"second day, fever only then", 30, {{26, "38.0"}}, 0, 1, 2},
        {"second day, two on the first day", 30, {{3, "38.0"}, {6, "38.0"}}, 0, 1, 2},
        {"third day, one on the second", 60, {{30, "38.0"}}, 0, 1, 2},
        {"third day, two on the second", 60, {{30, "38.0"}, {40, "38.0"}}, 0, 1, 3},
        {"no febrile reading", 30, {{10, "37.4"}}, 0, 0, 0},
        {"an armpit reading counts for an ear request", 30, {{10, "37.6"}}, 0, 1, 1, 1},
        {"the armpit threshold is 37.3", 30, {{10, "37.3"}}, 1, 1, 1, 1},
        {"a vaccination more than 72 hours ago", 73, {{10, "38.5"}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        // For 30 hours ago this is 2026-12-17 04:05. The readings below are placed from this time,
        // not from the request.
        const DateTime v = m_now.AddHours(-c.vaccinatedHoursAgo);
        AddRecord(4, HString::ToDateTimeToA(v), R"("data_1":"5")");
        // This second vaccination is an hour older and has another data_1. The table's hours go by
        // the newer record, so it must not shift the expected day.
        AddRecord(4, HString::ToDateTimeToA(v.AddHours(-1)), R"("data_1":"4")");
        for (const auto& [after, value] : c.readings)
            AddReading(HString::ToDateTimeToA(v.AddHours(after)), value, c.readingPos);
        // A reading 10 hours after a vaccination 30 hours ago is 20 hours old and in no window, so
        // the send needs this one as well. 36.9 stays below the armpit threshold of 37.3 too and
        // so adds no fever.
        AddReading("2026-12-18 10:00:00", "36.9", c.pos);  // the request's own reading, not febrile
        const auto& data = Build(c.pos);
        EXPECT_EQ(data.checkVaccination, c.checkVaccination);
        EXPECT_EQ(data.lastVaccination, c.lastVaccination);
    }
}

namespace {

// The assessment request with the companion-mode block; now is 2026-12-18 10:05.
class DiagnosisCovidTest : public test::DiagnosisFixture {
protected:
    // The date is a full date and time, unlike the time of a Reading, and the fields are JSON
    // members without braces, as AddRecord takes them.
    struct Record {
        int type;
        const char* date;
        const char* fields;
    };
    // The queued request after a send over the records and an ear reading of the value at 10:00.
    HKeyValueDataNode::Ptr QueuedRequest(const std::vector<Record>& a_records,
                                         const char* a_szTemp = "38.5") {
        // Both the diary records and the queue are emptied, so the last row of the queue can only
        // come from this send.
        ClearRecords();
        EXPECT_TRUE(diary().DeleteQuery("1=1", "DataList"));
        for (const Record& r : a_records) AddRecord(r.type, r.date, r.fields);
        AddReading("2026-12-18 10:00:00", a_szTemp);
        auto outcome = Send();
        // A method that returns a value cannot use ASSERT, so a failure here does not stop it.
        // When nothing was queued the answer is null, and the caller has to check it.
        EXPECT_TRUE(world.StepUntil([&] { return outcome->called; }));
        const auto queue = Queue();
        return queue.empty() ? nullptr : queue.back().Data;
    }
};

}  // namespace

// The block is made from the daily records (type 102) of the 14 days before the request and from
// test records (type 101). In a test record data_2 is the result, 1 for positive, 0 for negative
// and 10 for the marker, and data_3 the day of the test, which can differ from the record's date.
TEST_F(DiagnosisCovidTest, TheBlockFollowsTheCompanionRecords) {
    // A null text asks for the key to be missing, which is not the same as an empty text or "0".
    const char* absent = nullptr;
    struct Case {
        const char* name;
        std::vector<Record> records;
        const char* temp;
        std::vector<std::pair<const char*, const char*>> expected;  // key, text (absent: none)
    };
    // In the first case 12-01 is outside the 14 days, so P003 is 1/5 and not 2/6. P001 needs a
    // test with a later data_3 than the positive one: a marker dated 12-10 like the positive gives
    // N, though recorded on 12-11, while 12-13 after 12-12 gives Y. Symptoms on 12-10, after the
    // positive test of 12-06, leave P007 at Y, but symptoms on 12-17 make it N. A positive test 28
    // days old keeps P005 at Y while P004 turns N.
    const std::vector<Case> cases = {
        {"five daily records, one with symptoms",
         {{102, "2026-12-17 10:00:00", R"("data_6":"101-3-Y")"},
          {102, "2026-12-16 10:00:00", R"("data_6":"")"},
          {102, "2026-12-12 10:00:00", R"("data_6":"")"},
          {102, "2026-12-08 10:00:00", R"("data_6":"")"},
          {102, "2026-12-05 10:00:00", R"("data_6":"")"},
          {102, "2026-12-01 10:00:00", R"("data_6":"301-2")"}},
         "38.5",
         {{"P003", "1/5"},
          {"P001", "N"},
          {"P005", "N"},
          {"P004", "N"},
          {"P007", absent},
          {"P006", absent},
          {"101", absent},
          {"P008", "0"},
          {"P002", "0"}}},
        {"no symptoms in the 14 days",
         {{102, "2026-12-17 10:00:00", R"("data_6":"")"}},
         "38.0",
         {{"P003", "0/1"}, {"102-1", absent}, {"P008", absent}, {"P011", "0"}}},
        {"a later negative test confirms a positive one",
         {{102, "2026-12-17 10:00:00", R"("data_6":"101-3")"},
          {101, "2026-12-12 09:00:00", R"("data_1":"1","data_2":"1","data_3":"2026-12-12")"},
          {101, "2026-12-13 09:00:00", R"("data_1":"1","data_2":"0","data_3":"2026-12-13")"}},
         "38.5",
         {{"P001", "Y"}, {"P005", "Y"}, {"P004", "Y"}, {"P006", "N"}, {"P007", absent}}},
        {"the confirmation marker counts; a test on the positive's day does not",
         {{102, "2026-12-17 10:00:00", R"("data_6":"")"},
          {101, "2026-12-10 09:00:00", R"("data_1":"1","data_2":"1","data_3":"2026-12-10")"},
          {101, "2026-12-11 09:00:00", R"("data_1":"1","data_2":"10","data_3":"2026-12-10")"}},
         "38.5",
         {{"P001", "N"}, {"P006", "Y"}}},
        {"a marker test after the positive",
         {{102, "2026-12-17 10:00:00", R"("data_6":"")"},
          {101, "2026-12-12 09:00:00", R"("data_1":"1","data_2":"1","data_3":"2026-12-12")"},
          {101, "2026-12-13 09:00:00", R"("data_1":"1","data_2":"10","data_3":"2026-12-13")"}},
         "38.5",
         {{"P001", "Y"}, {"P007", absent}}},
        {"a positive test more than 7 days ago, no symptoms since",
         {{102, "2026-12-17 10:00:00", R"("data_6":"")"},
          {102, "2026-12-10 10:00:00", R"("data_6":"101-2")"},
          {101, "2026-12-06 09:00:00", R"("data_1":"1","data_2":"1","data_3":"2026-12-06")"}},
         "38.5",
         {{"P005", "Y"}, {"P007", "Y"}, {"P004", "Y"}, {"P006", "N"}}},
        {"a positive test more than 7 days ago, symptoms since",
         {{102, "2026-12-17 10:00:00", R"("data_6":"101-2")"},
          {101, "2026-12-06 09:00:00", R"("data_1":"1","data_2":"1","data_3":"2026-12-06")"}},
         "38.5",
         {{"P007", "N"}}},
        {"a positive test more than 14 days ago",
         {{102, "2026-12-17 10:00:00", R"("data_6":"")"},
          {101, "2026-11-20 09:00:00", R"("data_1":"1","data_2":"1","data_3":"2026-11-20")"}},
         "38.5",
         {{"P005", "Y"}, {"P007", "Y"}, {"P004", "N"}, {"P006", absent}}},
        {"mean symptom score of three days",
         {{102, "2026-12-17 10:00:00", R"("data_6":"101-3-Y,301-2")"},
          {102, "2026-12-16 10:00:00", R"("data_6":"205,302-1")"},
          {102, "2026-12-14 10:00:00", R"("data_6":"303-4")"}},
         "38.5",
         {{"P011", "3"}, {"P003", "1/3"}}},
        {"the newest daily record's dates 14 days back",
         {{102, "2026-12-17 10:00:00",
           R"("data_1":"1","data_2":"2026-12-04","data_3":"1","data_5":"2026-12-05")"}},
         "38.5",
         {{"P009", "Y"}, {"P010", "N"}}},
        {"the newest daily record without those answers",
         {{102, "2026-12-17 10:00:00",
           R"("data_1":"0","data_2":"2026-12-01","data_3":"0","data_5":"2026-12-01")"}},
         "38.5",
         {{"P009", absent}, {"P010", absent}}},
    };
    // Two cases need care when changed. In the one with three symptom days P003 is 1/3 although
    // all three records have text in data_6, so it does not simply count filled texts. In the one
    // with dates 14 days back, 12-04 and 12-05 lie 14 and 13 days before the request, on either
    // side of the limit, and the answers are one Y and one N.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HKeyValueDataNode::Ptr request = QueuedRequest(c.records, c.temp);
        // Stops at the first case without a request or a block, because the lines below read
        // through both pointers.
        ASSERT_TRUE(request);
        const HKeyValueDataNode* block = request->FindChild("covid19");
        ASSERT_TRUE(block);
        for (const auto& [key, text] : c.expected) {
            const HKeyValueDataNode* member = block->FindChild(key);
            if (!text) {
                EXPECT_EQ(member, nullptr) << key;
            } else {
                ASSERT_NE(member, nullptr) << key;
                EXPECT_EQ(member->Value(), text) << key;
            }
        }
    }
}

TEST_F(DiagnosisCovidTest, KeysInTheirOrderAndWholeRecords) {
    // These records bring out all fourteen keys of the block: a second daily record for 102-1, a
    // positive test more than 7 days old for P007, and dated answers for P009 and P010.
    const HKeyValueDataNode::Ptr request = QueuedRequest(
        {{102, "2026-12-17 10:00:00",
          R"("data_1":"1","data_2":"2026-12-10","data_3":"1","data_5":"2026-12-10","data_6":"101-3")"},
         {102, "2026-12-16 10:00:00", R"("data_6":"")"},
         {101, "2026-12-13 09:00:00", R"("data_1":"1","data_2":"1","data_3":"2026-12-06")"}});
    ASSERT_TRUE(request);
    std::vector<std::string> keys;
    for (int i = 0; i < request->Count(); ++i) keys.push_back((*request)[i]->Key());
    // Seventeen fields come before the date, as in the golden text. No group id is sent here, so
    // the block follows the date directly. The size is checked first because the next lines index
    // up to 18.
    ASSERT_GE(keys.size(), 19u);
    EXPECT_EQ(keys[17], "date");
    EXPECT_EQ(keys[18], "covid19");
    HKeyValueDataNode& block = (*request)["covid19"];
    std::vector<std::string> blockKeys;
    for (int i = 0; i < block.Count(); ++i) blockKeys.push_back(block[i]->Key());
    // The keys are not in numeric order, as P002 and P003 stand before P001, so sorting them would
    // break this expectation.
    EXPECT_EQ(blockKeys, (std::vector<std::string>{"102", "102-1", "101", "P002", "P003", "P001", "P005",
                                                   "P007", "P004", "P006", "P008", "P011", "P009", "P010"}));
    // 102 is the newest daily record and 102-1 the one before it, each with its own members and
    // not just the symptoms.
    EXPECT_EQ(block["102"]["data_6"].Value(), "101-3");
    EXPECT_EQ(block["102"]["date"].Value(), "2026-12-17 10:00:00");
    EXPECT_EQ(block["102-1"]["date"].Value(), "2026-12-16 10:00:00");
    EXPECT_EQ(block["101"]["data_3"].Value(), "2026-12-06");
}

TEST_F(DiagnosisCovidTest, NoBlockWithoutADailyRecordOfTheLast14Days) {
    struct Case {
        const char* name;
        std::vector<Record> records;
    };
    // 2026-12-04 10:00 is 14 days and 5 minutes before the request, so it is just outside. The
    // test record from the day before the request does not bring a block on its own.
    const std::vector<Case> cases = {
        {"none at all", {}},
        {"only older ones and a test record",
         {{102, "2026-12-04 10:00:00", R"("data_6":"101-3")"},
          {101, "2026-12-17 09:00:00", R"("data_1":"1","data_2":"1","data_3":"2026-12-17")"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HKeyValueDataNode::Ptr request = QueuedRequest(c.records);
        ASSERT_TRUE(request);
        EXPECT_FALSE(request->ContainsKey("covid19"));
        EXPECT_FALSE(request->ContainsKey("group_id")) << "an empty group id adds none";
    }
}

TEST_F(DiagnosisManagerTest, TwoCallsInQuickSuccessionQueueTwoRequests) {
    AddReading("2026-12-18 10:00:00", "38.5");
    auto first = Send();
    // No pass runs between the two sends, so this one refills the manager's feverData before the
    // first request is stored. Only this request may carry the group id, which shows that the two
    // were kept apart.
    auto second = Send(0, "20261218100500");
    ASSERT_TRUE(world.StepUntil([&] { return first->called && second->called; }));
    const auto queue = Queue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_FALSE(queue[0].Data->ContainsKey("group_id"));
    EXPECT_EQ((*queue[1].Data)["group_id"].Value(), "20261218100500");
}

// Each case queues one request before and one after the extra records go into the diary, on a
// clock that stands still, so a difference between the two comes from those records. The last case
// is the control: the same records do change the request when they are live and belong to the
// child.
TEST_F(DiagnosisCovidTest, AnotherChildsRecordsAndDeletedOnesTakePartInNoRead) {
    // Records that would change every field of the request, the block included, were they the child's own.
    const std::vector<Record> noise = {
        {1, "2026-12-18 10:02:00", R"("data_1":"41.0","data_2":"C","data_4":"0")"},
        {1, "2026-12-18 08:50:00", R"("data_1":"40.5","data_2":"C","data_4":"0")"},
        {1, "2026-12-18 06:50:00", R"("data_1":"40.5","data_2":"C","data_4":"0")"},
        {1, "2026-12-18 01:00:00", R"("data_1":"40.5","data_2":"C","data_4":"0")"},
        {1, "2026-12-17 14:00:00", R"("data_1":"40.0","data_2":"C","data_4":"0")"},
        {1, "2026-12-16 12:00:00", R"("data_1":"40.0","data_2":"C","data_4":"0")"},
        {1, "2026-12-15 12:00:00", R"("data_1":"40.0","data_2":"C","data_4":"0")"},
        {2, "2026-12-18 09:30:00", R"("data_1":"0","data_2":"9","data_3":"1","data_4":"3")"},
        {4, "2026-12-17 10:00:00", R"("data_1":"5")"},
        {102, "2026-12-18 09:00:00", R"("data_1":"1","data_2":"2026-12-01","data_6":"101-5")"},
        {101, "2026-12-09 09:00:00", R"("data_1":"1","data_2":"1","data_3":"2026-12-09")"},
        {101, "2026-12-10 09:00:00", R"("data_1":"1","data_2":"0","data_3":"2026-12-10")"},
    };
    struct Case {
        const char* name;
        const char* babyID;
        const char* deleted;
        bool changes;
    };
    const std::vector<Case> cases = {
        {"another child's", "8", "0", false},
        {"deleted ones", "7", "1", false},
        {"the child's own live ones change the request", "7", "0", true},
    };
    // Ids from 1001 on stay clear of those AddRecord counts up from 1. The counter runs on through
    // the cases, so no extra record replaces another.
    int id = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecords();
        ASSERT_TRUE(diary().DeleteQuery("1=1", "DataList"));
        // Gives the first request a covid19 block, so the extra companion records have something
        // to change.
        AddRecord(102, "2026-12-17 10:00:00", R"("data_6":"")");
        AddReading("2026-12-18 08:30:00", "38.1");
        AddReading("2026-12-18 10:00:00", "38.5");
        auto before = Send();
        ASSERT_TRUE(world.StepUntil([&] { return before->called; }));
        // Written directly, because AddRecord writes for child 7 only and sets no is_delete.
        for (const Record& r : noise)
            ASSERT_TRUE(diary().FromMDDataString(
                "{\"_id\":\"" + std::to_string(++id) + "\",\"baby_id\":\"" + c.babyID + "\",\"type\":\"" +
                std::to_string(r.type) + "\",\"date\":\"" + r.date + "\",\"last_update_de\":\"" + r.date +
                "\",\"is_delete\":\"" + c.deleted + "\"," + r.fields + "}"));
        auto after = Send();
        ASSERT_TRUE(world.StepUntil([&] { return after->called; }));
        // Oldest first: row 0 is the request from before the extra records, row 1 the one after.
        const auto queue = Queue();
        ASSERT_EQ(queue.size(), 2u);
        ASSERT_TRUE(queue[0].Data && queue[1].Data);
        ASSERT_TRUE(queue[0].Data->ContainsKey("covid19"));
        if (c.changes) {
            // Each read has a record of the noise to find: every one of these fields changes.
            HKeyValueDataNode& was = *queue[0].Data;
            HKeyValueDataNode& is = *queue[1].Data;
            // 102, 102-1 and 101 are whole records and are compared as JSON; the P keys hold plain
            // values.
            const auto text = [](HKeyValueDataNode& a_node) {
                return a_node.Count() > 0 ? a_node.ToJsonString() : a_node.Value();
            };
            // 41.0 at 10:02 is newer than 38.5 at 10:00, and 40.5 at 08:50 newer than 38.1 at
            // 08:30. The 9 ml dexibuprofen at 09:30 set reducer2hours, make lastReducerKind 3 and
            // leave 10 - 9 = 1 in above_volume_2 instead of 20. The vaccination is 24 h 5 min old,
            // so its second day has begun.
            for (const char* key : {"temp", "prevTemp", "avgFever", "reducer2hours", "above_volume_2",
                                    "lastReducerKind", "checkVaccination", "lastVaccination"})
                EXPECT_NE(is[key].Value(), was[key].Value()) << key;
            for (const char* key : {"102", "102-1", "101", "P001", "P002", "P003", "P004", "P005", "P006",
                                    "P007", "P008", "P011"})
                EXPECT_NE(text(is["covid19"][key]), text(was["covid19"][key])) << key;
        } else {
            // The whole texts can be compared, date included, because both requests were sent at
            // the same time of the test's clock.
            EXPECT_EQ(queue[1].Data->ToJsonString(), queue[0].Data->ToJsonString());
        }
    }
}
