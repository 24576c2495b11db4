/*
 * Checks that requests to arm, cancel, re-text or re-key a child's reminders produce the expected
 * traffic, stored rows, saved states, start-popup questions and toasts. A test drives
 * AlarmManager, then drains the request queue through Sent(), which also waits until the diary
 * rows have caught up, and compares the transcript with one built by Arm, Set and Cancel. Saved
 * states live under settings keys ending in the child id, and alarm ids are the child id plus a
 * fixed offset per kind. The fixture shares one movable clock and global managers, so setup and
 * teardown order matter. A separate test checks the packaged reminder texts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
#include "app/device/native/NativeManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/engine/ui/Text.h"
#include "tests/app/core/model/AppDataFixture.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/ScriptedNativeSide.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;

namespace {

using Transcript = std::vector<std::string>;

std::string At(const DateTime& a_date) { return HString::ToDateTimeToA(a_date); }

// What the Android side receives for one reminder, every field in the order the bridge sends them.
std::string Set(int a_nID, int64_t a_nBabyID, int a_nType, const std::string& a_strMessage,
                const DateTime& a_date, bool a_bSound = true) {
    // Each value travels as a quoted string, numbers and flags included. Type 0 gives "isnoti" 0
    // and any other type gives 1. "vibrateon" is fixed at 0 because the fixture turns vibration
    // off in its constructor.
    return "SetAlarm {\"alarm_id\":\"" + std::to_string(a_nID) + "\",\"baby_id\":\"" +
           std::to_string(a_nBabyID) + "\",\"type\":\"" + std::to_string(a_nType) + "\",\"message\":\"" +
           a_strMessage + "\",\"date\":\"" + At(a_date) + "\",\"isnoti\":\"" + (a_nType == 0 ? "0" : "1") +
           "\",\"soundon\":\"" + (a_bSound ? "1" : "0") + "\",\"vibrateon\":\"0\"}";
}
std::string Cancel(int a_nID) { return "CancelAlarm {\"alarm_id\":\"" + std::to_string(a_nID) + "\"}"; }
// A set after the cancel of its own id, as the bridge sends every positive id.
Transcript Arm(int a_nID, int64_t a_nBabyID, int a_nType, const std::string& a_strMessage,
               const DateTime& a_date, bool a_bSound = true) {
    // For id 17 this gives two entries, the cancel of 17 and then the set of 17. The order counts,
    // because the transcripts are compared element by element.
    return {Cancel(a_nID), Set(a_nID, a_nBabyID, a_nType, a_strMessage, a_date, a_bSound)};
}
// The left side is taken by value and extended, so named transcripts such as the expected fever
// sequence can be reused in several sums without being changed.
Transcript operator+(Transcript a_lhs, const Transcript& a_rhs) {
    a_lhs.insert(a_lhs.end(), a_rhs.begin(), a_rhs.end());
    return a_lhs;
}

// Reminders through the real bridge and the diary's reminder rows, to a scripted Android side, on a clock
// the test moves; child 17 ("Mia") and the user's repeat count 2 unless a test says otherwise. The texts
// name their key and language.
class AlarmManagerTest : public test::AppDataFixture {
protected:
    AlarmManagerTest() {
        // The lambda reads m_now at each call, so assigning m_now moves the clock at once. It
        // holds a pointer to this fixture and must therefore be removed in the destructor.
        HTime::SetNow([this] { return m_now; });
        // CheckOS follows the override because it is what takes the reported system over into
        // DataManager. The destructor keeps the same order when it lifts the override.
        engine::Platform::SetOperatingSystemOverride("Android OS 14 / API-34");
        DataManager::CheckOS();
        // The bridge's static state is cleared before the scripted side goes in and Init runs, so
        // nothing queued by an earlier test reaches this one.
        NativeManager::ResetForTests();
        m_side = test::ScriptedNativeSide::Install(world.engine.te().engine());
        NativeManager::Init();
        AppData::current().dbFever->Init(
            12, {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        // Two repeats means three reminders for a fever re-check: the main one and one each at 5
        // and 15 minutes after it. Tests that need another number set it themselves.
        AppData::current().option.SetAlarmCount(2);
        AppData::current().option.SetVibrateEnable(false);
        // A Navigation with a toast path has to exist for Toast() to find anything on screen. The
        // two passes let the new component start up before a test uses it.
        engine::Object* root = engine::Object::Create("Navigation");
        Navigation* nav = root->AddComponent<Navigation>();
        nav->Toast.path = "Popup/UIToast";
        world.engine.StepPasses(2);
        // Whatever the setup sent to the scripted side is dropped here, so the first Sent() of a
        // test holds just that test's own requests.
        m_side->ClearCalls();
    }
    // Undoes the process-wide settings made in the constructor. The clock has to be reset because
    // its lambda would otherwise point at a destroyed fixture.
    ~AlarmManagerTest() override {
        NativeManager::ResetForTests();
        engine::Platform::SetOperatingSystemOverride(std::nullopt);
        DataManager::CheckOS();
        HTime::ResetNow();
    }

    static AppDataCache& cache() { return AppData::current().DataCache; }
    static DBFever& diary() { return *AppData::current().dbFever; }

    // The reminder requests that reached the Android side, once every request made so far has finished.
    Transcript Sent() {
        // Requests finish asynchronously, so reading the calls without this wait could miss the
        // last ones. EXPECT is used since a fatal assertion can't return from a function that
        // returns a value.
        EXPECT_TRUE(Await(NativeManager::WaitAlarmQueueAsync()));
        Transcript out;
        for (const auto& call : m_side->calls())
            if (call.func == "SetAlarm" || call.func == "CancelAlarm")
                out.push_back(call.func + " " + call.arg.value_or(""));
        // Clearing makes each call return what came since the previous one. Tests also call Sent()
        // and ignore the result, just to finish the queue and discard the traffic of a preparatory
        // step.
        m_side->ClearCalls();
        return out;
    }
    // The stored reminder rows as "id date message", in row order.
    std::vector<std::string> Rows() {
        // Reads the diary as it stands and doesn't wait for pending requests, so call Sent() first
        // when reminders were just armed or cancelled.
        HKeyValueData rows = Await(diary().GetAlarmItemsAsync());
        std::vector<std::string> out;
        for (int i = 0; i < rows.Count(); ++i)
            out.push_back((*rows[i])["alarm_id"].Value() + " " + (*rows[i])["date"].Value() + " " +
                          (*rows[i])["message"].Value());
        return out;
    }
    // The text of the toast on screen, "none" when no toast was ever made.
    std::string Toast() {
        // The passes give a toast requested just before the time to appear and take its text.
        world.engine.StepPasses(2);
        UIToast* toast = UIToast::current();
        return toast && toast->TextMessage ? toast->TextMessage->text() : "none";
    }
    static std::string Setting(const std::string& a_strKey) {
        // The fallback "none" keeps a key that isn't stored distinguishable from one that holds a
        // value, so a state that was never written can't pass for a saved one.
        return DataManager::GetString(a_strKey, "none");
    }
    // The start-popup queue's entries as "id start end".
    static std::vector<std::string> Queue() {
        // The queue is one JSON list under a single settings key, shared by every child and by
        // other callers, which is why tests check both what was added and what was left alone.
        HKeyValueData queue =
            HKeyValueData::FromJsonString(DataManager::GetString("START_POPUP_MESSAGE", ""));
        std::vector<std::string> out;
        for (int i = 0; i < queue.Count(); ++i)
            out.push_back((*queue[i])["id"].Value() + " " + (*queue[i])["start_date"].Value() + " " +
                          (*queue[i])["end_date"].Value());
        return out;
    }
    // The child is named "c17" for id 17, not "Mia". A reminder that says "Mia" after a re-arm
    // therefore took the name from its saved state and not from this row. Callers refresh the baby
    // list cache afterwards so that the whole-list operations see the child. A failed assertion
    // here ends just this helper, not the calling test.
    static void AddChild(int64_t a_nId) {
        ASSERT_TRUE(diary().FromBabyDataString("{\"_id\":\"" + std::to_string(a_nId) + "\",\"name\":\"c" +
                                               std::to_string(a_nId) +
                                               "\",\"birthday\":\"2024-05-01 00:00:00\",\"is_delete\":\"0\","
                                               "\"last_update_de\":\"2026-01-01 00:00:00\"}"));
    }

    // 13:35 lies between the check time k1330 and the due time k1400, so a re-check due at 14:00
    // is ahead by default, as are its repeats at 14:05 and 14:15.
    DateTime m_now{2026, 12, 18, 13, 35, 0};
    std::shared_ptr<test::ScriptedNativeSide> m_side;
    test::ScopedFixtureTexts m_texts{test::FixtureFolder("reminder_texts")};
};

const DateTime k1400{2026, 12, 18, 14, 0, 0};
const DateTime k1330{2026, 12, 18, 13, 30, 0};

}  // namespace

// The main reminder uses the child id itself, the first repeat adds 10000 to the id and 5 minutes
// to the time, the second adds 20000 and 15 minutes. The toast number is the repeat count plus
// one: count 2 gives "ko toast 3", count 0 gives "ko toast 1".
TEST_F(AlarmManagerTest, AFeverReCheckRepeatsAsTheUserAsksAndSaysSoInItsToast) {
    struct Case {
        int count;
        Transcript sent;
        std::vector<std::string> rows;
        std::string toast;
    };
    const Case cases[] = {
        {2,
         Arm(17, 17, 0, "ko fever Mia", k1400) + Arm(10017, 17, 0, "ko again Mia", k1400.AddMinutes(5)) +
             Arm(20017, 17, 0, "ko again Mia", k1400.AddMinutes(15)),
         {"17 2026-12-18 14:00:00 ko fever Mia", "10017 2026-12-18 14:05:00 ko again Mia",
          "20017 2026-12-18 14:15:00 ko again Mia"},
         "ko toast 3"},
        {1,
         Arm(17, 17, 0, "ko fever Mia", k1400) + Arm(10017, 17, 0, "ko again Mia", k1400.AddMinutes(5)),
         {"17 2026-12-18 14:00:00 ko fever Mia", "10017 2026-12-18 14:05:00 ko again Mia"},
         "ko toast 2"},
        {0, Arm(17, 17, 0, "ko fever Mia", k1400), {"17 2026-12-18 14:00:00 ko fever Mia"}, "ko toast 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("repeat count " + std::to_string(c.count));
        // The counts go down from 2 to 0, so without this cancel the rows of repeats armed for the
        // previous case would remain and spoil the row comparison. Sent() then throws the cancels
        // away.
        AlarmManager::CancelFeverAlarm(17);
        Sent();
        AppData::current().option.SetAlarmCount(c.count);
        AlarmManager::SetFeverAlarm(k1400, 17, "Mia", k1330);
        // Sent() comes before Rows() because it waits for the queue, after which the rows are
        // complete.
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(Toast(), c.toast);
        // The saved state is the same for each repeat count: it holds what is needed to arm the
        // re-check again, and the repeats are derived from the count at that time.
        EXPECT_EQ(
            Setting("LATEST_ALARM_FEVER_17"),
            R"({"date":"2026-12-18 14:00:00","baby_id":"17","baby_name":"Mia","date_check":"2026-12-18 13:30:00"})");
        EXPECT_EQ(Setting("LATEST_ALARM_FEVER_DATE_17"), "2026-12-18 13:30:00");
    }
}

TEST_F(AlarmManagerTest, AStaleFeverReCheckClearsItsStateAndSendsNothing) {
    AlarmManager::SetFeverAlarm(k1400, 17, "Mia", k1330);
    Sent();
    // The last repeat is due at 14:15:00, so 14:15:01 is the first second at which the whole
    // series is past.
    m_now = k1400.AddMinutes(15).AddSeconds(1);
    AlarmManager::SetFeverAlarm(k1400, 17, "Mia", k1330);
    // Not even the cancel that normally precedes a set goes out: the time is tested before the
    // pair is sent. That is why the three rows from the first call are still there below.
    EXPECT_EQ(Sent(), Transcript{}) << "every reminder lies in the past and the bridge drops it";
    EXPECT_EQ(Setting("LATEST_ALARM_FEVER_17"), "");
    EXPECT_EQ(Setting("LATEST_ALARM_FEVER_DATE_17"), "");
    EXPECT_EQ(Rows().size(), 3u) << "a dropped reminder cancels nothing";
    EXPECT_EQ(Toast(), "ko toast 3") << "the toast comes whenever it runs";

    // At 14:15:00 the main reminder (14:00) and the first repeat (14:05) are past and dropped,
    // while the second repeat equals the current time and counts as not past. Staleness is thus
    // judged by the last repeat, not by the main reminder.
    m_now = k1400.AddMinutes(15);
    AlarmManager::SetFeverAlarm(k1400, 17, "Mia", k1330);
    EXPECT_EQ(Sent(), Arm(20017, 17, 0, "ko again Mia", k1400.AddMinutes(15)))
        << "at the last repeat's minute the state stays and that repeat goes";
    EXPECT_NE(Setting("LATEST_ALARM_FEVER_17"), "");
}

// The early warning has the id offset 5000 and goes first. Its condition is strict: for a reducer
// due in 60 minutes the warning would fall exactly on the current time, which the bridge would
// still accept, yet none is expected. At 120 minutes it falls one hour ahead and is armed.
TEST_F(AlarmManagerTest, AReducerWarnsAnHourBeforeOnlyWhenThatHourIsAhead) {
    struct Case {
        const char* name;
        int dueInMinutes;
        bool early;
    };
    const Case cases[] = {
        {"due in 40 minutes", 40, false},
        {"due in exactly an hour", 60, false},
        {"due in two hours", 120, true},
    };
    {
        SCOPED_TRACE("its last repeat past");
        // States are seeded first so that the test sees them being cleared and not merely absent.
        DataManager::SetString("LATEST_ALARM_REDUCER_17", R"({"date":"2026-12-18 13:00:00"})");
        DataManager::SetString("LATEST_ALARM_REDUCER_DATE_17", "2026-12-18 11:00:00");
        // Due 16 minutes ago is 13:19, which puts the 15-minute repeat at 13:34, one minute before
        // the clock. With the whole series past, nothing is sent.
        AlarmManager::SetReducerAlarm(m_now.AddMinutes(-16), 17, "Mia", m_now.AddHours(-2));
        EXPECT_EQ(Sent(), Transcript{});
        EXPECT_EQ(Setting("LATEST_ALARM_REDUCER_17"), "");
        EXPECT_EQ(Setting("LATEST_ALARM_REDUCER_DATE_17"), "");
    }
    // The cases need no cancel between them: each set brings the cancel of its own id, and the
    // saved state is overwritten by the next call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DateTime due = m_now.AddMinutes(c.dueInMinutes);
        const DateTime eat = due.AddHours(-2);
        AlarmManager::SetReducerAlarm(due, 17, "Mia", eat);
        const Transcript expected =
            (c.early ? Arm(5017, 17, 0, "ko reducer soon Mia", due.AddHours(-1)) : Transcript{}) +
            Arm(17, 17, 0, "ko reducer due Mia", due) + Arm(10017, 17, 0, "ko again Mia", due.AddMinutes(5)) +
            Arm(20017, 17, 0, "ko again Mia", due.AddMinutes(15));
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(Setting("LATEST_ALARM_REDUCER_17"), "{\"date\":\"" + At(due) +
                                                          "\",\"baby_id\":\"17\",\"baby_name\":\"Mia\","
                                                          "\"date_eat\":\"" +
                                                          At(eat) + "\"}");
        EXPECT_EQ(Setting("LATEST_ALARM_REDUCER_DATE_17"), At(eat));
    }
    EXPECT_EQ(Toast(), "none") << "the reducer shows no toast";
}

// Type 1 has sound from 08:00 up to but not including 22:00, so the cases sit on both edges: 07:59
// and 22:00 are silent, 08:00 and 21:59 ring. Type 0 rings even at 03:00. A silent reminder is
// still sent, just with "soundon" 0.
TEST_F(AlarmManagerTest, ANotificationRingsOnlyByDayAndAnAlarmAlways) {
    struct Case {
        int type;
        int hour;
        int minute;
        bool sound;
    };
    const Case cases[] = {
        {1, 7, 59, false}, {1, 8, 0, true}, {1, 21, 59, true},
        {1, 22, 0, false}, {0, 3, 0, true}, {2, 12, 0, true},
    };
    // The clock moves to 00:30 so that the cases at 03:00 and 07:59 lie ahead. At the default
    // 13:35 the bridge would drop them as past.
    m_now = DateTime(2026, 12, 18, 0, 30, 0);
    for (const Case& c : cases) {
        const DateTime at(2026, 12, 18, c.hour, c.minute, 0);
        AlarmManager::SetAlarm(at, 80017, c.type, 17, "m");
        EXPECT_EQ(Sent(), Arm(80017, 17, c.type, "m", at, c.sound)) << "type " << c.type << " at " << At(at);
    }
}

// The six checks come 24, 30, 36, 48, 54 and 60 hours after the base, and the id is the child id
// plus a thousand per hour, so the 36-hour check of child 17 is 36017. The first three use the
// first check's text and the others the second's.
TEST_F(AlarmManagerTest, VaccinationChecksCountFromTheBaseAndAStaleBaseClearsTheState) {
    const std::string vaccinated = "2026-12-16 09:00:00";
    {
        SCOPED_TRACE("a base 30 hours and a minute ago");
        // The base is 07:34 on the 17th. The 24- and 30-hour checks fall at 07:34 and 13:34 on the
        // 18th, both before 13:35. The 48-hour check falls at 07:34 on the 19th, before the
        // daytime hours begin, which is why that one is expected without sound.
        const DateTime base = m_now.AddHours(-30).AddMinutes(-1);
        AlarmManager::SetVaccinationAlarm(base, 17, HString::ToAtoDateTime(vaccinated));
        EXPECT_EQ(Sent(), Arm(36017, 17, 1, "ko first check 36h", base.AddHours(36)) +
                              Arm(48017, 17, 1, "ko second check 48h", base.AddHours(48), false) +
                              Arm(54017, 17, 1, "ko second check 54h", base.AddHours(54)) +
                              Arm(60017, 17, 1, "ko second check 60h", base.AddHours(60)))
            << "the checks at 24 and 30 hours are past";
        EXPECT_EQ(
            Setting("LATEST_ALARM_VACCINATION_17"),
            "{\"date\":\"" + At(base) + "\",\"baby_id\":\"17\",\"date_vaccination\":\"" + vaccinated + "\"}");
        EXPECT_EQ(Setting("LATEST_ALARM_VACCINATION_DATE_17"), vaccinated);
    }
    {
        SCOPED_TRACE("a base exactly 30 hours ago");
        const DateTime base = m_now.AddHours(-30);
        AlarmManager::SetVaccinationAlarm(base, 17, HString::ToAtoDateTime(vaccinated));
        const Transcript sent = Sent();
        ASSERT_FALSE(sent.empty());
        // Index 0 holds the cancel of 30017 and index 1 its set, so the first request pair also
        // shows that the 24-hour check was skipped.
        EXPECT_EQ(sent[1], Set(30017, 17, 1, "ko first check 30h", m_now))
            << "the 30-hour check falls due this very moment, and a time equal to now still goes";
    }
    {
        SCOPED_TRACE("a base 61 hours ago");
        // After 61 hours the last check, at 60 hours, is an hour past, so the saved state goes as
        // well.
        AlarmManager::SetVaccinationAlarm(m_now.AddHours(-61), 17, HString::ToAtoDateTime(vaccinated));
        EXPECT_EQ(Sent(), Transcript{});
        EXPECT_EQ(Setting("LATEST_ALARM_VACCINATION_17"), "");
        EXPECT_EQ(Setting("LATEST_ALARM_VACCINATION_DATE_17"), "");
    }
    // Cancelling walks through the six ids without looking at what is armed: 24017 was not armed
    // in any of the steps above, yet its cancel is expected too.
    AlarmManager::CancelVaccinationAlarm(17);
    EXPECT_EQ(Sent(), (Transcript{Cancel(24017), Cancel(30017), Cancel(36017), Cancel(48017), Cancel(54017),
                                  Cancel(60017)}));
    EXPECT_EQ(Rows(), std::vector<std::string>{});
}

// Two limits meet here. The bridge accepts a time equal to now, while the saved state needs a time
// later than now. A check due at this moment is therefore sent but leaves no state behind. There
// is one reminder, at id offset 100000, with no repeats.
TEST_F(AlarmManagerTest, TheCovidCheckIsKeptOnlyWhileItLiesAhead) {
    const DateTime at = m_now.AddHours(48);
    AlarmManager::SetCovidAlarm(at, 17, "Mia", at);
    EXPECT_EQ(Sent(), Arm(100017, 17, 1, "ko covid check Mia", at));
    EXPECT_EQ(Setting("LATEST_ALARM_COVID_17"),
              "{\"date\":\"" + At(at) + "\",\"baby_id\":\"17\",\"baby_name\":\"Mia\",\"date_covid\":\"" +
                  At(at) + "\"}");
    EXPECT_EQ(Setting("LATEST_ALARM_COVID_DATE_17"), At(at));

    AlarmManager::SetCovidAlarm(m_now, 17, "Mia", m_now);
    EXPECT_EQ(Sent(), Arm(100017, 17, 1, "ko covid check Mia", m_now))
        << "a check due this very moment still goes to the bridge";
    EXPECT_EQ(Setting("LATEST_ALARM_COVID_17"), "") << "but a time not later than now keeps no state";
    EXPECT_EQ(Setting("LATEST_ALARM_COVID_DATE_17"), "");

    // No Sent() between the two calls, so the transcript also proves that the requests run in the
    // order they were made.
    AlarmManager::SetCovidAlarm(at, 17, "Mia", at);
    AlarmManager::CancelCovidAlarm(17);
    EXPECT_EQ(Sent(), Arm(100017, 17, 1, "ko covid check Mia", at) + Transcript{Cancel(100017)});
    EXPECT_EQ(Setting("LATEST_ALARM_COVID_17"), "");
    EXPECT_EQ(Setting("LATEST_ALARM_COVID_DATE_17"), "");
}

TEST_F(AlarmManagerTest, ThePostVaccinationDaysAskOnceADayAndReArmingQueuesNoQuestionTwice) {
    m_now = DateTime(2026, 12, 18, 11, 0, 0);
    const DateTime vaccination(2026, 12, 18, 8, 0, 0);
    // The reminders are at 10:00 whatever the hour of the vaccination, here 08:00. Day d is d days
    // after the vaccination date.
    const DateTime base(2026, 12, 18, 10, 0, 0);
    Transcript armed;
    std::vector<std::string> queued;
    for (int d = 1; d <= 7; ++d) {
        const DateTime day = base.AddDays(d);
        // The id is the child id plus 200000 plus the day, 200018 to 200024 for child 17. The
        // matching question may be shown from the reminder's time to the end of that date:
        // "2026-12-19 10:00:00" to "2026-12-19 23:59:59".
        armed = armed + Arm(200017 + d, 17, 1, "ko day " + std::to_string(d) + " for Mia", day);
        queued.push_back(std::to_string(200017 + d) + " " + At(day) + " " + At(day).substr(0, 10) +
                         " 23:59:59");
    }
    AlarmManager::SetCovidVaccineAlarm(vaccination, 17, "Mia", 3, 2);
    EXPECT_EQ(Sent(), armed) << "day 1 is tomorrow at 10:00";
    EXPECT_EQ(Queue(), queued);
    EXPECT_EQ(
        Setting("LATEST_ALARM_COVID_VACCINE_17"),
        R"({"date":"2026-12-18 08:00:00","baby_id":"17","baby_name":"Mia","last_date":"2026-12-25 10:00:00",)"
        R"("vaccine_type":"3","vaccine_order":"2"})");
    HKeyValueData queue = HKeyValueData::FromJsonString(DataManager::GetString("START_POPUP_MESSAGE", ""));
    ASSERT_TRUE(queue[0]);
    // The question has its own wording, different from the reminder's, and its parameters carry
    // the day and the vaccine so that the named view can be opened from the stored entry alone.
    const HKeyValueDataNode& first = *queue[0];
    EXPECT_EQ(first.FindChild("message")->Value(), "ko how is Mia on day 1");
    EXPECT_EQ(first.FindChild("view_name")->Value(), "ViewVaccineInputReview2");
    EXPECT_EQ(first.FindChild("params")->Value(),
              R"({"baby_id":"17","baby_name":"Mia","day":"1","vaccine_type":"3","vaccine_order":"2"})");
    EXPECT_EQ(first.FindChild("btn_ok")->Value(), "ko answer");
    EXPECT_EQ(first.FindChild("btn_cancel")->Value(), "ko later");

    // UpdateAllAlarms goes through the cached baby list, so the child has to be stored and the
    // cache refreshed before the saved state of child 17 is found.
    AddChild(17);
    cache().UpdateBabyListCache();
    AlarmManager::SetCovidVaccineAlarm(vaccination, 17, "Mia", 3, 2);
    AlarmManager::UpdateAllAlarms();
    EXPECT_EQ(Sent(), armed + armed) << "armed again directly and through the language change";
    EXPECT_EQ(Queue(), queued) << "each day's question once";

    // On the 20th at 11:00, days 1 and 2 are past 10:00 and just days 3 to 7 are armed again.
    // Queuing again must replace those five and must not remove the two older questions.
    m_now = DateTime(2026, 12, 20, 11, 0, 0);
    AlarmManager::SetCovidVaccineAlarm(vaccination, 17, "Mia", 3, 2);
    Sent();
    // A multiset ignores the order, which may change when questions are replaced, but still counts
    // duplicates, so a day queued twice would fail the comparison.
    std::multiset<std::string> ids;
    for (const std::string& entry : Queue()) ids.insert(entry.substr(0, entry.find(' ')));
    EXPECT_EQ(ids, (std::multiset<std::string>{"200018", "200019", "200020", "200021", "200022", "200023",
                                               "200024"}))
        << "today's question (day 2, past 10:00) is not armed again and stays queued";
}

TEST_F(AlarmManagerTest, AVaccinationMoreThanAWeekAgoArmsNothingAndClearsTheState) {
    DataManager::SetString("LATEST_ALARM_COVID_VACCINE_17", R"({"date":"2026-12-01 08:00:00"})");
    // Eight days back is the 10th, so day 7 was the 17th at 10:00, already past on the 18th.
    AlarmManager::SetCovidVaccineAlarm(m_now.AddDays(-8), 17, "Mia", 1, 1);
    EXPECT_EQ(Sent(), Transcript{});
    EXPECT_EQ(Queue(), std::vector<std::string>{});
    EXPECT_EQ(Setting("LATEST_ALARM_COVID_VACCINE_17"), "");
}

TEST_F(AlarmManagerTest, CancellingThePostVaccinationDaysRemovesTheirQuestions) {
    // An unrelated entry goes into the shared queue first, to show that the cancel removes entries
    // by reminder id and doesn't empty the list.
    cache().AddStartPopupMessage(5, m_now, m_now.AddDays(1), "other", "V", "{}", "OK", "");
    AlarmManager::SetCovidVaccineAlarm(m_now, 17, "Mia", 1, 1);
    Sent();
    AlarmManager::CancelCovidVaccineAlarm(17);
    Transcript cancels;
    for (int d = 1; d <= 7; ++d) cancels.push_back(Cancel(200017 + d));
    EXPECT_EQ(Sent(), cancels);
    ASSERT_EQ(Queue().size(), 1u);
    EXPECT_EQ(Queue()[0].substr(0, 2), "5 ") << "another caller's message stays";
    EXPECT_EQ(Setting("LATEST_ALARM_COVID_VACCINE_17"), "");
}

// Fever and reducer reminders share the ids 17, 10017 and 20017. With a saved reducer state the
// reducer's four ids are cancelled first and the fever's three after them, so the shared ones are
// cancelled twice. Cancelling a reducer can normally bring a fever re-check back, but here no set
// may follow.
TEST_F(AlarmManagerTest, CancellingTheFeverReCheckTakesAStoredReducerWithIt) {
    struct Case {
        const char* name;
        bool reducer;
        Transcript sent;
    };
    const Transcript fever = {Cancel(17), Cancel(10017), Cancel(20017)};
    const Case cases[] = {
        {"with a reducer state", true,
         Transcript{Cancel(5017), Cancel(17), Cancel(10017), Cancel(20017)} + fever},
        {"without one", false, fever},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The states are written directly and nothing is armed, so the transcript contains just
        // what the cancel produces.
        DataManager::SetString("LATEST_ALARM_FEVER_17", "{\"date\":\"2026-12-18 14:00:00\"}");
        DataManager::SetString("LATEST_ALARM_FEVER_DATE_17", "2026-12-18 13:30:00");
        DataManager::SetString("LATEST_ALARM_REDUCER_17",
                               c.reducer ? "{\"date\":\"2026-12-18 15:00:00\"}" : "");
        DataManager::SetString("LATEST_ALARM_REDUCER_DATE_17", c.reducer ? "2026-12-18 13:00:00" : "");
        AlarmManager::CancelFeverAlarm(17);
        EXPECT_EQ(Sent(), c.sent);
        for (const char* key : {"LATEST_ALARM_FEVER_17", "LATEST_ALARM_FEVER_DATE_17",
                                "LATEST_ALARM_REDUCER_17", "LATEST_ALARM_REDUCER_DATE_17"})
            EXPECT_EQ(Setting(key), "") << key;
    }
    EXPECT_EQ(Toast(), "none") << "nothing is armed again";
}

// Because the reducer's cancel also hits the ids a fever re-check uses, a saved fever state is
// armed again afterwards. Unusable states, such as an empty object or text that isn't JSON, must
// simply arm nothing. The last case shows that the child id comes from the argument, since the
// reminders are the same without "baby_id" in the state.
TEST_F(AlarmManagerTest, CancellingTheReducerBringsBackAStoredFeverReCheck) {
    struct Case {
        const char* name;
        std::string fever;
        Transcript rearmed;
        std::string toast;
    };
    const Transcript reducer = {Cancel(5017), Cancel(17), Cancel(10017), Cancel(20017)};
    const Transcript fever = Arm(17, 17, 0, "ko fever Mia", k1400) +
                             Arm(10017, 17, 0, "ko again Mia", k1400.AddMinutes(5)) +
                             Arm(20017, 17, 0, "ko again Mia", k1400.AddMinutes(15));
    // The re-arm tells nothing: the toast goes with a reading just saved.
    const Case cases[] = {
        {"an empty object", "{}", {}, "none"},
        {"no JSON", "not json", {}, "none"},
        {"no state", "", {}, "none"},
        {"a fever state",
         R"({"date":"2026-12-18 14:00:00","baby_id":"17","baby_name":"Mia","date_check":"2026-12-18 13:30:00"})",
         fever, "none"},
        {"a fever state without its child id",
         R"({"date":"2026-12-18 14:00:00","baby_name":"Mia","date_check":"2026-12-18 13:30:00"})", fever,
         "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataManager::SetString("LATEST_ALARM_FEVER_17", c.fever);
        DataManager::SetString("LATEST_ALARM_REDUCER_17", "{\"date\":\"2026-12-18 15:00:00\"}");
        DataManager::SetString("LATEST_ALARM_REDUCER_DATE_17", "2026-12-18 13:00:00");
        AlarmManager::CancelReducerAlarm(17);
        // The cancels must precede the re-arm. In the other order they would remove the fever
        // reminders just armed under the same ids.
        EXPECT_EQ(Sent(), reducer + c.rearmed);
        EXPECT_EQ(Setting("LATEST_ALARM_REDUCER_17"), "");
        EXPECT_EQ(Setting("LATEST_ALARM_REDUCER_DATE_17"), "");
        EXPECT_EQ(Toast(), c.toast);
    }
}

// For one child the fever is armed first and the reducer second. Both use the same three ids, so
// the reducer's sets replace the fever's and its rows are the ones that remain.
TEST_F(AlarmManagerTest, ALanguageChangeReArmsEveryChildAndTheReducerEndsHoldingTheSharedIds) {
    for (int64_t id : {17, 40}) AddChild(id);
    cache().UpdateBabyListCache();
    // The reducer is due at 14:30, so its one-hour warning would be at 13:30, already past at
    // 13:35. No entry for 5017 is expected.
    const DateTime due = k1400.AddMinutes(30);
    DataManager::SetString(
        "LATEST_ALARM_FEVER_17",
        R"({"date":"2026-12-18 14:00:00","baby_id":"17","baby_name":"Mia","date_check":"2026-12-18 13:30:00"})");
    DataManager::SetString(
        "LATEST_ALARM_REDUCER_17",
        R"({"date":"2026-12-18 14:30:00","baby_id":"17","baby_name":"Mia","date_eat":"2026-12-18 12:30:00"})");
    DataManager::SetString(
        "LATEST_ALARM_VACCINATION_40",
        R"({"date":"2026-12-18 12:00:00","baby_id":"40","date_vaccination":"2026-12-17 09:00:00"})");
    DataManager::SetString("LATEST_ALARM_COVID_40", R"({"date":"2026-12-19 12:00:00","baby_id":"40"})");
    // The language is switched after the states are saved, so the "en" texts below show that
    // messages are built anew at re-arming and not read from the state.
    Language::SetLANGUAGE_TYPE(1);

    AlarmManager::UpdateAllAlarms();
    // From 12:00 on the 18th, the 36- and 60-hour checks fall at midnight and are silent. The
    // others fall at 12:00 or 18:00 and ring.
    const DateTime vac(2026, 12, 18, 12, 0, 0);
    const Transcript expected =
        Arm(17, 17, 0, "en fever Mia", k1400) + Arm(10017, 17, 0, "en again Mia", k1400.AddMinutes(5)) +
        Arm(20017, 17, 0, "en again Mia", k1400.AddMinutes(15)) + Arm(17, 17, 0, "en reducer due Mia", due) +
        Arm(10017, 17, 0, "en again Mia", due.AddMinutes(5)) +
        Arm(20017, 17, 0, "en again Mia", due.AddMinutes(15)) +
        Arm(24040, 40, 1, "en first check 24h", vac.AddHours(24)) +
        Arm(30040, 40, 1, "en first check 30h", vac.AddHours(30)) +
        Arm(36040, 40, 1, "en first check 36h", vac.AddHours(36), false) +
        Arm(48040, 40, 1, "en second check 48h", vac.AddHours(48)) +
        Arm(54040, 40, 1, "en second check 54h", vac.AddHours(54)) +
        Arm(60040, 40, 1, "en second check 60h", vac.AddHours(60), false);
    EXPECT_EQ(Sent(), expected) << "the COVID-19 check is not armed again";
    const std::vector<std::string> rows = Rows();
    // Rows are filtered by id with the space included, so "17 " can't match a longer id that
    // begins with 17. The set makes the check independent of row order.
    std::set<std::string> seventeen;
    for (const std::string& row : rows)
        if (row.starts_with("17 ") || row.starts_with("10017 ") || row.starts_with("20017 "))
            seventeen.insert(row);
    EXPECT_EQ(seventeen, (std::set<std::string>{"17 2026-12-18 14:30:00 en reducer due Mia",
                                                "10017 2026-12-18 14:35:00 en again Mia",
                                                "20017 2026-12-18 14:45:00 en again Mia"}));
    EXPECT_EQ(Toast(), "none") << "re-texted silently";
}

TEST_F(AlarmManagerTest, CancellingAllOfAChildLeavesItsHospitalReminder) {
    for (int64_t id : {17, 40}) AddChild(id);
    cache().UpdateBabyListCache();
    const DateTime later = m_now.AddHours(3);
    // The hospital reminder's id is the child id plus 80000, an offset that none of the cancelled
    // kinds uses. That is what lets it survive.
    for (int64_t id : {17, 40})
        AlarmManager::SetAlarm(later, static_cast<int>(id + 80000), 1, id, "hospital");
    Sent();

    AlarmManager::CancelAllBabyAlarms();
    // Per child the order is reducer, vaccination, fever, COVID-19 check, then the seven days: 4 +
    // 6 + 3 + 1 + 7 = 21 cancels. They go out although no such reminder is armed, and the ids
    // shared by reducer and fever appear twice.
    const auto cancelsOf = [](int b) {
        Transcript t;
        for (int offset : {5000, 0, 10000, 20000}) t.push_back(Cancel(b + offset));
        for (int hours : {24, 30, 36, 48, 54, 60}) t.push_back(Cancel(b + hours * 1000));
        for (int offset : {0, 10000, 20000, 100000}) t.push_back(Cancel(b + offset));
        for (int d = 1; d <= 7; ++d) t.push_back(Cancel(b + 200000 + d));
        return t;
    };
    EXPECT_EQ(Sent(), cancelsOf(17) + cancelsOf(40)) << "every kind, child by child in list order";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"80017 " + At(later) + " hospital",
                                                "80040 " + At(later) + " hospital"}));
}

// A missing text would arm a silent, empty reminder (and show no toast), so every packaged table carries each
// reminder text with the placeholders that the reminders fill.
TEST(AlarmTextsTest, EveryPackagedTableHasTheReminderTextsWithTheirPlaceholders) {
    struct Key {
        const char* key;
        std::vector<const char*> marks;
    };
    // A key with no marks just has to have a text. The marks are searched for literally, so a
    // translation that alters a placeholder's spelling fails.
    const Key keys[] = {
        {"alret_fever_2h", {"[name]"}},
        {"alret_reducer_2h", {"[name]"}},
        {"alret_reducer_1h", {"[name]"}},
        {"alret_over_m", {"[name]"}},
        {"vaccination_check_1", {"[h]"}},
        {"vaccination_check_2", {"[h]"}},
        {"covid_alarm_msg1", {"[name]"}},
        {"covid_vaccine_alarm_msg1", {"[name]", "[n]"}},
        {"covid_vaccine_alarm_msg2", {"[name]", "[n]"}},
        {"covid_vaccine_alarm_msg3", {}},
        {"covid_vaccine_alarm_msg4", {}},
        {"fever_alarm_toast_msg1", {}},
        {"fever_alarm_toast_msg2", {}},
        {"fever_alarm_toast_msg3", {}},
    };
    test::ScopedAppHooks hooks;
    test::ScopedFixtureTexts texts(test::TestEngine::SourceFolder() / "resources");
    for (int type : {0, 1}) {
        for (const char* locale : {"kr", "us"}) {
            // The reset comes before the type and locale are set, so each round looks up its texts
            // afresh. The two types and two locales give four tables, named in failures as "0_kr"
            // or "1_us".
            Language::ResetForTests();
            hooks.fake().ints["LANGUAGE_TYPE"] = type;
            Language::SetLocale(locale);
            for (const Key& k : keys) {
                const std::string text = Language::GetString(k.key);
                EXPECT_FALSE(text.empty()) << k.key << " in " << type << "_" << locale;
                for (const char* mark : k.marks)
                    EXPECT_NE(text.find(mark), std::string::npos) << k.key << " in " << type << "_" << locale;
            }
        }
    }
    // Leaves no language chosen here behind for tests that run later in the same process.
    Language::ResetForTests();
}

// Moves child -3 to id 57. The same offsets apply to negative ids: the hospital reminder is -3 +
// 80000 = 79997 and day 1 is -3 + 200000 + 1 = 199998. Each reminder gets a new id with its offset
// kept, so 79997 becomes 80057.
TEST_F(AlarmManagerTest, ARenumberedChildTakesItsRemindersStatesAndQuestionsToTheNewId) {
    m_now = DateTime(2026, 12, 18, 11, 0, 0);
    const DateTime later = m_now.AddHours(3);
    AlarmManager::SetFeverAlarm(later, -3, "Mia", m_now);
    AlarmManager::SetAlarm(later, 79997, 1, -3, "hospital");
    AlarmManager::SetCovidVaccineAlarm(DateTime(2026, 12, 18, 8, 0, 0), -3, "Mia", 3, 2);
    Sent();
    // The rows are read under the old id before the re-keying and handed over, as they list the
    // reminders to move, including the hospital one, which has no saved state checked here.
    const HKeyValueData rows = Await(diary().GetAlarmItemsAsync("baby_id=-3 and is_delete=0"));
    ASSERT_EQ(rows.Count(), 11) << "fever, two repeats, hospital and seven days";

    AlarmManager::RekeyBabyAlarms(-3, 57, rows);
    std::set<std::string> cancelled, armed;
    for (const std::string& line : Sent()) {
        // The JSON starts after the first space of a transcript line, behind the function name.
        HKeyValueData request = HKeyValueData::FromJsonString(line.substr(line.find(' ') + 1));
        if (line.rfind("CancelAlarm", 0) == 0) {
            cancelled.insert(request["alarm_id"].Value());
        } else {
            armed.insert(request["alarm_id"].Value());
            EXPECT_EQ(request["baby_id"].Value(), "57") << line;
        }
    }
    std::set<std::string> oldIds{"-3", "9997", "19997", "79997"}, newIds{"57", "10057", "20057", "80057"};
    for (int d = 1; d <= 7; ++d) {
        oldIds.insert(std::to_string(199997 + d));
        newIds.insert(std::to_string(200057 + d));
    }
    EXPECT_EQ(armed, newIds);
    // Armed ids must match exactly, but for cancels it is enough that the old ids are among them,
    // because each newly armed id also brings a cancel of its own.
    for (const std::string& id : oldIds) EXPECT_TRUE(cancelled.count(id)) << id;
    std::set<std::string> stored;
    for (const std::string& row : Rows()) stored.insert(row.substr(0, row.find(' ')));
    // Equality also proves that no row with an old id is left.
    EXPECT_EQ(stored, newIds);

    EXPECT_EQ(Setting("LATEST_ALARM_FEVER_-3"), "");
    // The id inside the saved JSON has to change along with the key. A later re-arm or question
    // would otherwise still carry -3.
    EXPECT_NE(Setting("LATEST_ALARM_FEVER_57").find("\"baby_id\":\"57\""), std::string::npos);
    EXPECT_NE(Setting("LATEST_ALARM_COVID_VACCINE_57").find("\"baby_id\":\"57\""), std::string::npos);
    HKeyValueData queue = HKeyValueData::FromJsonString(DataManager::GetString("START_POPUP_MESSAGE", ""));
    ASSERT_EQ(queue.Count(), 7);
    for (int i = 0; i < queue.Count(); ++i) {
        // The questions keep their day order under the new ids, 200058 for day 1 to 200064 for day
        // 7.
        EXPECT_EQ((*queue[i])["id"].Value(), std::to_string(200058 + i));
        EXPECT_NE((*queue[i])["params"].Value().find("\"baby_id\":\"57\""), std::string::npos);
    }

    // Cancels compute their ids from 57, so this works just if the re-keying used the same
    // offsets. The hospital reminder stays, as it isn't one of the kinds cancelled per child.
    AlarmManager::CancelAllAlarms(57);
    Sent();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"80057 " + At(later) + " hospital"}))
        << "cancels under the new id reach every re-keyed reminder";
    EXPECT_TRUE(Queue().empty());
}
