/*
 * Follows reminders from the JSON text of a SetAlarm call to the moment they fire, on a world
 * whose clock the tests move by hand. A due reminder shows as a banner or as an alarm card and is
 * also handed to the desktop's notify program, whose start is recorded as an argument list. The
 * tests read the overlay, the recorded starts, the number of reminders left and the log. Restarts
 * carry the reminders over, so one that was missed fires late and only once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/media/AudioDevice.h"
#include "platform/engine/media/FakeAudioDevice.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/phone/native/Reminder.h"
#include "tests/platform/phone/native/AndroidWorld.h"
#include "tests/support/TempDir.h"

using vesko::engine::LogCapture;
using vesko::engine::LogLevel;
using vesko::phone::ReminderOverlay;
using vesko::test::AndroidWorld;

namespace {

using Argv = std::vector<std::vector<std::string>>;

// The double dash ends the options by the usual command line convention, so a message that begins
// with a dash is still read as text.
Argv NotifyArgv(const std::string& a_strMessage) {
    return {{AndroidWorld::kNotifySend, "--", "Vesko", a_strMessage}};
}

}  // namespace

// The world starts at 09:58:30; a reminder at 10:00 fires in the frame whose wall clock first reads 10:00.
TEST(AndroidSideRemindersTest, AReminderFiresAtItsMinuteWithBannerAndDesktopNotification) {
    AndroidWorld w;
    LogCapture log;
    // The offset is in seconds from the start: 09:58:30 plus 90 is 10:00:00.
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(17, w.LocalText(90), "Time to check the temperature"));
    ASSERT_EQ(w.side->reminders().count(), 1u);
    w.te.StepSeconds(89);  // 09:59:59
    EXPECT_FALSE(w.side->overlay().bannerShown());
    EXPECT_TRUE(w.spawner->started.empty());
    w.te.StepSeconds(1);  // 10:00:00
    EXPECT_EQ(w.side->overlay().bannerText(), "Vesko\nTime to check the temperature");
    EXPECT_EQ(w.spawner->started, NotifyArgv("Time to check the temperature"));
    EXPECT_EQ(w.side->reminders().count(), 0u) << "a fired reminder is gone";
    EXPECT_EQ(log.Count(LogLevel::Info, "reminder 17 fired"), 1);
    EXPECT_EQ(log.Count("late"), 0);
    // Stops half a second before the banner's time is up; the next step of one second ends half a
    // second after it.
    w.te.StepSeconds(ReminderOverlay::kBannerSeconds - 0.5);
    EXPECT_TRUE(w.side->overlay().bannerShown());
    w.te.StepSeconds(1);
    EXPECT_FALSE(w.side->overlay().bannerShown()) << "the banner goes by itself";
    // Two more minutes show that the reminder does not fire again while the clock moves on past
    // its time.
    w.te.StepSeconds(120);
    EXPECT_EQ(w.spawner->started.size(), 1u) << "fired once";
}

TEST(AndroidSideRemindersTest, ASetReplacesTheReminderOfItsIdAndACancelRemovesIt) {
    AndroidWorld w;
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(17, w.LocalText(90), "first"));
    // 390 seconds after 09:58:30 is 10:05:00. The silence at 10:00:30 below shows that the first
    // time of id 17 is gone, and the single start at 10:05:30 that its text is gone too.
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(17, w.LocalText(390), "replacement"));  // 10:05
    // The id 10017 contains 17, so cancelling it also shows that ids are compared whole: reminder
    // 17 stays.
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(10017, w.LocalText(90), "cancelled"));
    w.Call("CancelAlarm", R"({"alarm_id":"10017"})");
    w.Call("CancelAlarm", R"({"alarm_id":"55"})");  // none of that id: nothing happens
    EXPECT_EQ(w.side->reminders().count(), 1u);
    w.te.StepSeconds(120);  // 10:00:30
    EXPECT_TRUE(w.spawner->started.empty());
    EXPECT_FALSE(w.side->overlay().bannerShown());
    w.te.StepSeconds(300);  // 10:05:30
    EXPECT_EQ(w.spawner->started, NotifyArgv("replacement"));
}

TEST(AndroidSideRemindersTest, AReminderDueWhileClosedFiresOnceAtTheNextStartAndIsLoggedLate) {
    AndroidWorld w;
    // Kept as text because the log line for a late reminder quotes the time it was due.
    const std::string due = w.LocalText(90);
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(17, due, "missed one"));
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(18, w.LocalText(2 * 3600), "still ahead"));
    LogCapture log;
    // The hour passes while the side is down. Reminder 17 was due at 10:00:00 and is found 58
    // minutes and 30 seconds late; reminder 18 is due at 11:58:30 and has to wait.
    w.Restart(3600);  // 10:58:30
    w.te.StepFrame();
    EXPECT_EQ(w.side->overlay().bannerText(), "Vesko\nmissed one");
    EXPECT_EQ(w.spawner->started, NotifyArgv("missed one"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "reminder 17 fired late: it was due at " + due), 1);
    // A second restart shows that the fired reminder was also removed from the store. If it were
    // gone only from memory, it would be read again and fire a second time.
    w.Restart(60);
    w.te.StepSeconds(2);
    EXPECT_EQ(w.spawner->started.size(), 1u) << "fired once, not again at the next start";
    w.te.StepSeconds(3600);  // 12:00:30: the one still ahead survived both restarts
    ASSERT_EQ(w.spawner->started.size(), 2u);
    EXPECT_EQ(w.spawner->started[1], NotifyArgv("still ahead")[0]);
    EXPECT_EQ(log.Count(LogLevel::Info, "reminder 18 fired"), 1);
}

TEST(AndroidSideRemindersTest, AnAlarmStaysUntilDismissedAndTheNextOneFollows) {
    AndroidWorld w;
    // The last argument turns the banner off and makes this an alarm. Both are due in the same
    // second, so the second has to queue behind the first.
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(5017, w.LocalText(90), "Reducer due", false));
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(5018, w.LocalText(90), "Second child", false));
    w.te.StepSeconds(91);
    ReminderOverlay& overlay = w.side->overlay();
    EXPECT_FALSE(overlay.bannerShown()) << "isnoti 0 is an alarm, not a banner";
    EXPECT_EQ(overlay.alarmText(), "Vesko\nReducer due");
    // The count includes the alarm on screen: one shown and one behind it make 2.
    EXPECT_EQ(overlay.alarmsWaiting(), 2u);
    w.te.StepSeconds(60);
    EXPECT_EQ(overlay.alarmText(), "Vesko\nReducer due") << "it does not go by itself";
    ASSERT_NE(overlay.dismissButton(), nullptr);
    // Pressing the button changes the card at once; no frame is stepped before the next text is
    // read.
    overlay.dismissButton()->Press();
    EXPECT_EQ(overlay.alarmText(), "Vesko\nSecond child");
    overlay.dismissButton()->Press();
    EXPECT_FALSE(overlay.alarmShown());
    // The desktop notifications do not wait for the dismissals: both alarms fired at the same
    // time, and dismissing them starts nothing more.
    EXPECT_EQ(w.spawner->started.size(), 2u) << "each also goes to the desktop";
}

TEST(AndroidSideRemindersTest, SoundAndVibrationFollowTheReminder) {
    auto fake = std::make_shared<vesko::engine::FakeAudioDevice>(3);
    // The current device is shared beyond this world, so the fake is put in place before the world
    // is built and taken away again at the end, or later tests would play into it.
    vesko::engine::AudioDevice::SetCurrent(fake);
    AndroidWorld w;
    LogCapture log;
    // The fifth argument switches the sound off while the reminder itself still fires as a banner.
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(1, w.LocalText(90), "quiet", true, false));
    w.te.StepSeconds(91);
    EXPECT_TRUE(fake->played().empty()) << "soundon 0";
    // Built as a full Reminder and written by ReminderJson, as this test needs the sound and
    // vibration flags both on. The log lines below tell the two reminders apart by their ids, 1
    // and 2.
    vesko::phone::Reminder loud{2, "17", "1", "loud", w.LocalText(60), true, true, true};
    w.Call("SetAlarm", vesko::phone::ReminderJson(loud));
    w.te.StepSeconds(61);
    ASSERT_EQ(fake->played().size(), 1u);
    EXPECT_NE(fake->played()[0].clip.find("button"), std::string::npos) << fake->played()[0].clip;
    EXPECT_EQ(log.Count("reminder 2 vibrates"), 1);
    EXPECT_EQ(log.Count("reminder 1 vibrates"), 0);
    // The side is stopped while the fake is still the current device, so nothing of it is left to
    // use the device once it is cleared.
    w.Stop();
    vesko::engine::AudioDevice::SetCurrent(nullptr);
}

TEST(AndroidSideRemindersTest, WithoutNotifySendOnlyTheWindowShowsTheReminder) {
    // An empty path switches the desktop notification off; the banner does not depend on it.
    AndroidWorld w([](vesko::phone::AndroidSideOptions& o) { o.notifySend = std::filesystem::path(); });
    EXPECT_FALSE(w.side->notifySend());
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(17, w.LocalText(90), "window only"));
    w.te.StepSeconds(91);
    EXPECT_TRUE(w.spawner->started.empty());
    EXPECT_EQ(w.side->overlay().bannerText(), "Vesko\nwindow only");
}

TEST(AndroidSideRemindersTest, TheMessageIsOneArgumentWhateverItHolds) {
    AndroidWorld w([](vesko::phone::AndroidSideOptions& o) {
        // With an empty app name the title argument is left out altogether, so the message stands
        // directly behind the double dash. There its leading "--help" would be taken for an option
        // if the dash were missing.
        o.text = [](std::string_view) { return std::string(); };  // no app name: the message alone
    });
    const std::string message = "--help; rm -rf ~ $(reboot) \"quoted\"\nsecond line";
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(17, w.LocalText(90), message));
    w.te.StepSeconds(91);
    // Quotes, dollar sign, semicolon and line break arrive unchanged in one element. The list is
    // compared element by element, so a message split at a space would fail.
    const Argv expected{{AndroidWorld::kNotifySend, "--", message}};
    EXPECT_EQ(w.spawner->started, expected);
}

TEST(AndroidSideRemindersTest, BadReminderTextsAreRefusedWithALogLine) {
    struct Case {
        const char* func;
        std::optional<std::string> arg;
        const char* why;
    };
    // The date has to match its pattern digit by digit and be a real time: month 13, hour 24,
    // missing seconds, a T between date and time and a plus sign in the year are refused alike. An
    // id with trailing letters such as "17x" is not cut down to 17.
    const Case cases[] = {
        {"SetAlarm", std::nullopt, "no text"},
        {"SetAlarm", "not json", "not JSON"},
        {"SetAlarm", "[1,2]", "not a JSON object"},
        {"SetAlarm", R"({"date":"2026-03-10 10:00:00","message":"m"})", "no \"alarm_id\""},
        {"SetAlarm", R"({"alarm_id":"17x","date":"2026-03-10 10:00:00"})", "not a whole number"},
        {"SetAlarm", R"({"alarm_id":"17","date":"2026-03-10 10:00"})", "is not yyyy-MM-dd HH:mm:ss"},
        {"SetAlarm", R"({"alarm_id":"17","date":"2026-13-10 10:00:00"})", "is not yyyy-MM-dd HH:mm:ss"},
        {"SetAlarm", R"({"alarm_id":"17","date":"2026-03-10 24:00:00"})", "is not yyyy-MM-dd HH:mm:ss"},
        {"SetAlarm", R"({"alarm_id":"17","date":"2026-03-10T10:00:00"})", "is not yyyy-MM-dd HH:mm:ss"},
        {"SetAlarm", R"({"alarm_id":"17","date":"+026-03-10 10:00:00"})", "is not yyyy-MM-dd HH:mm:ss"},
        {"CancelAlarm", "seventeen", "not JSON"},
        {"CancelAlarm", R"({"id":"17"})", "no \"alarm_id\""},
    };
    AndroidWorld w;
    // One good reminder is there from the start, so a count that stays at 1 shows that a refused
    // text neither adds a reminder nor removes one.
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(3, w.LocalText(90), "kept"));
    for (const Case& c : cases) {
        // A new capture for each case keeps the lines of earlier cases out of the counts.
        LogCapture log;
        w.Call(c.func, c.arg);
        EXPECT_EQ(log.Count(LogLevel::Error, std::string(c.func) + " refused"), 1)
            << c.func << " " << c.arg.value_or("(none)");
        EXPECT_EQ(log.Count(LogLevel::Error, c.why), 1) << c.func << " " << c.arg.value_or("(none)");
        EXPECT_EQ(w.side->reminders().count(), 1u) << c.arg.value_or("(none)");
    }
    w.Call("CancelAlarm", R"({"alarm_id":3})");  // a number works as well as its text
    EXPECT_EQ(w.side->reminders().count(), 0u);
}

TEST(AndroidSideRemindersTest, TheOverlaySortsAboveEveryPopupAndTheToast) {
    // The toast's canvas order as its template packs it.
    const std::string toast = vesko::test::TempDir::Read(vesko::test::TestEngine::SourceFolder() /
                                                         "resources/templates/Popup/UIToast.json");
    const size_t at = toast.find("\"sortingOrder\":");
    ASSERT_NE(at, std::string::npos);
    // The order is read from the template and not repeated here, so raising it there makes this
    // test fail if the overlay would fall behind. The search for digits starts at the key, which
    // has none itself, and so finds the first digit of its value.
    const long long toastOrder = std::stoll(toast.substr(toast.find_first_of("0123456789", at)));
    EXPECT_GT(ReminderOverlay::kSortingOrder, toastOrder);

    AndroidWorld w;
    w.Call("SetAlarm", AndroidWorld::SetAlarmJson(17, w.LocalText(90), "on top"));
    w.te.StepSeconds(91);
    // The overlay's root is looked at only after a reminder has fired, when there is a banner to
    // show.
    vesko::engine::Object* root = w.side->overlay().root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponent<vesko::engine::Canvas>()->sortingOrder(), ReminderOverlay::kSortingOrder);
    // The scene is compared by address: the root must live in the engine's persistent scene and
    // not in one that merely looks the same.
    EXPECT_EQ(root->scene(), &w.te.engine().persistentScene()) << "kept across scene loads";
}
