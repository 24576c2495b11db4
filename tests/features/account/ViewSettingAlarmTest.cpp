/*
 * Checks the alarm settings screen by flipping its controls and comparing three places a value can
 * end up: the option in memory, the stored copy, and the calls recorded on the native side. A test
 * sets the device's answers first, opens the screen, notes the call count, acts, and looks at the
 * calls made since. Switches and the repeat count are saved at once, while the volume is saved on
 * closing. Topic refreshes run over several frames, so a test waits for them to end before it
 * counts again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/account/ViewSettingAlarm.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/navigation/UIToast.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Platform.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Scrollbar.h"
#include "tests/features/account/SettingsWorld.h"
#include "tests/support/NetworkWorld.h"

using namespace vesko;

namespace {

using test::SettingsWorld;

// One world and one screen per test or table row. The screen pointer stays null until Open, and
// On, Shown, Slider and Close use it unchecked, so Open has to come first.
struct Alarm {
    SettingsWorld w;
    ViewSettingAlarm* screen = nullptr;

    // The answers the Android side gives to the two state queries, set before the screen opens.
    explicit Alarm(const std::string& a_strBattery = "0", const std::string& a_strOverlay = "0") {
        // Set in the constructor because opening the screen sends the queries. The default "0"
        // means the row applies but is not granted: row shown, toggle off.
        w.world.side().SetDeviceAnswer("GetBatterySaveMode", a_strBattery);
        w.world.side().SetDeviceAnswer("GetSystemAlertWindowSetting", a_strOverlay);
    }
    ViewSettingAlarm* Open() {
        screen = w.Open<ViewSettingAlarm>("ViewSettingAlarm");
        // The native answers come a frame later.
        w.world.StepFrames(5);
        return screen;
    }
    bool Shown(const char* a_szName) { return SettingsWorld::Shown(*screen, a_szName); }
    bool On(const char* a_szToggle) { return screen->ToggleButtons[a_szToggle]->On(); }
    // Found through its mark, so the result is null when the mark is missing or its object has no
    // slider.
    engine::Slider* Slider() {
        HDicMark* mark = screen->DicMarks["SliderVolume"];
        return mark ? mark->object().GetComponent<engine::Slider>() : nullptr;
    }
    // Both the fill and the handle must be visible. A missing slider also gives false, so a test
    // that expects false first asserts that the slider exists.
    bool FillShown() {
        engine::Slider* s = Slider();
        return s && s->fillRect()->object().activeInHierarchy() &&
               s->handleRect()->object().activeInHierarchy();
    }
    // The extra frames after the main screen is back let work started by closing, such as a topic
    // refresh, reach the recorded calls before a test counts them.
    void Close() {
        w.Press(*screen, "BtnBack");
        w.world.StepUntil([&] { return w.world.TopView() == "ViewMain"; });
        w.world.StepFrames(20);
    }
    // The values sent to the native side since the call count, by key, in order.
    std::vector<std::string> NativeValues(size_t a_nSince, const std::string& a_strKey) {
        // Each call carries a JSON object with a key and a value:
        // {"key":"setup_volume","value":"0.25"} adds "0.25" when asked for setup_volume. Calls
        // lacking either member are passed over.
        std::vector<std::string> values;
        for (const auto& call : w.CallsSince(a_nSince, "SetNativeAppData")) {
            const HKeyValueData data = HKeyValueData::FromJsonString(call.arg.value_or(""));
            const HKeyValueDataNode* key = data.FindChild("key");
            const HKeyValueDataNode* value = data.FindChild("value");
            if (key && value && key->Value() == a_strKey) values.push_back(value->Value());
        }
        return values;
    }
    std::string StoredOption(const char* a_szMember) {
        const HKeyValueData stored =
            HKeyValueData::FromJsonString(DataManager::GetString("AppData.OptionData"));
        const HKeyValueDataNode* node = stored.FindChild(a_szMember);
        return node ? node->Value() : "<none>";
    }
    // Empty also when the toast object exists but is hidden, so an old message does not count as a
    // new one.
    std::string ToastText() {
        UIToast* toast = UIToast::current();
        return toast && toast->TextMessage && toast->object().activeInHierarchy() ? toast->TextMessage->text()
                                                                                  : "";
    }
    // Forgets the topics last subscribed, so that any topic refresh from now on subscribes them again.
    static void ForgetTopics() { DataManager::SetString("TOPIC_DATA_LATEST", ""); }
    // Until the topic refreshes under way have ended: each subscribes or unsubscribes its topics one by one,
    // and a switch asks for two (the screen's and the stored value's), the second waiting for the first and
    // starting in the frame after it ends.
    bool RefreshEnded() {
        // Without a push manager this is never true, so the wait fails instead of passing for lack
        // of a refresh.
        const auto idle = [] {
            const FirebaseManager* push = FirebaseManager::current();
            return push && !push->m_bTopicUpdating;
        };
        // One idle moment may be the gap between two refreshes. After the first goes idle a frame
        // is stepped: if the second has started, the loop waits again; if it is still idle,
        // nothing more was queued.
        do {
            if (!w.world.StepUntil(idle)) return false;
            w.world.StepFrame();
        } while (!idle());
        return true;
    }
    // A forced topic refresh, until the push service holds the topics.
    bool Subscribed() {
        FirebaseManager* push = FirebaseManager::current();
        if (!push) return false;
        // The forced refresh gives a known start with topics present; its result is not needed.
        // The first topic shows up while others are still being subscribed one by one, so
        // RefreshEnded has to follow.
        engine::Spawn(push->InitTopics(true), std::function<void(std::optional<HKeyValueData>)>([](auto) {}));
        return w.world.StepUntil([&] { return !w.world.push().topics().empty(); }) && RefreshEnded();
    }
};

TEST(ViewSettingAlarmTest, OpeningAndClosingUnchangedSavesOnceAndRefreshesNoTopic) {
    Alarm a;
    // With the remembered topics gone, a refresh during opening or closing would have to subscribe
    // again and would be counted, so the zero at the end means that none ran.
    Alarm::ForgetTopics();
    const size_t before = a.w.SideCalls();
    ASSERT_NE(a.Open(), nullptr);
    EXPECT_TRUE(a.On("TogglePush"));
    EXPECT_TRUE(a.On("ToggleRing"));
    EXPECT_TRUE(a.On("ToggleVibrate"));
    EXPECT_FALSE(a.On("ToggleMarketing"));
    // The repeat count is stored from 0 while the label keys count from 1: the default 2 shows
    // cnt_3.
    EXPECT_EQ(SettingsWorld::ButtonText(*a.screen, "BtnAlarmCount"), Language::GetString("cnt_3"));
    a.Close();
    // Comparing with a list of one entry checks the value and also that it was sent once and not
    // twice.
    EXPECT_EQ(a.NativeValues(before, "is_alram_on"), std::vector<std::string>{"1"});
    EXPECT_EQ(a.NativeValues(before, "is_vibration_on"), std::vector<std::string>{"1"});
    EXPECT_EQ(a.NativeValues(before, "setup_volume").size(), 1u);
    EXPECT_EQ(a.w.TopicCallsSince(before), 0u);
}

TEST(ViewSettingAlarmTest, PushOffAndOnRefreshesOncePerSwitchAndNotOnClosing) {
    Alarm a;
    ASSERT_NE(a.Open(), nullptr);
    // Topics must be held before the switch goes off, or there would be nothing to unsubscribe and
    // the wait below would run out.
    ASSERT_TRUE(a.Subscribed());
    const size_t start = a.w.SideCalls();
    a.w.Flip(*a.screen, "TogglePush");
    EXPECT_FALSE(AppData::current().option.PushEnable());
    EXPECT_FALSE(DataManager::GetPushYn()) << "stored at once";
    ASSERT_TRUE(a.w.world.StepUntil([&] { return !a.w.CallsSince(start, "UnsubscribeTopic").empty(); }))
        << "switched off: the topics go";
    // The refreshes for switching off must be over before the next count is taken, or their late
    // calls would be mixed with those of switching on again.
    ASSERT_TRUE(a.RefreshEnded());
    const size_t off = a.w.SideCalls();
    a.w.Flip(*a.screen, "TogglePush");
    EXPECT_TRUE(AppData::current().option.PushEnable());
    ASSERT_TRUE(a.w.world.StepUntil([&] { return !a.w.CallsSince(off, "SubscribeTopic").empty(); }))
        << "switched on again: they come back";
    ASSERT_TRUE(a.RefreshEnded());
    // Cleared after the last refresh has ended, as a running one could write the value again. From
    // here on a refresh caused by closing would show up as subscribe calls.
    Alarm::ForgetTopics();
    const size_t closing = a.w.SideCalls();
    a.Close();
    EXPECT_EQ(a.w.TopicCallsSince(closing), 0u) << "the value is the one the screen opened with";
}

TEST(ViewSettingAlarmTest, ClosingWithPushSwitchedOffRefreshesTheTopicsOnceMore) {
    Alarm a;
    ASSERT_NE(a.Open(), nullptr);
    ASSERT_TRUE(a.Subscribed());
    a.w.Flip(*a.screen, "TogglePush");
    // Waits for the push service to hold no topics, then for the refreshes to end, so that nothing
    // still running can clear the state planted next.
    ASSERT_TRUE(a.w.world.StepUntil([&] { return a.w.world.push().topics().empty(); }));
    ASSERT_TRUE(a.RefreshEnded());
    // A topic state that only a refresh with push off clears.
    DataManager::SetString("TOPIC_DATA_LATEST", R"({"Locale":"zz","AppVer":"0.0.1"})");
    a.Close();
    EXPECT_TRUE(a.w.world.StepUntil([&] { return DataManager::GetString("TOPIC_DATA_LATEST").empty(); }));
}

TEST(ViewSettingAlarmTest, PushCannotChangeOffline) {
    Alarm a;
    ASSERT_NE(a.Open(), nullptr);
    const size_t before = a.w.SideCalls();
    // No network at all: the offline switch alone would be cleared by the reply of a call still under way.
    test::ScopedReachability offline(engine::NetworkReachability::NotReachable);
    a.w.Flip(*a.screen, "TogglePush");
    EXPECT_TRUE(a.On("TogglePush")) << "set back";
    EXPECT_TRUE(AppData::current().option.PushEnable());
    EXPECT_EQ(a.ToastText(), Language::GetString("MODIFY_OPTION_PUSH"));
    // A topic refresh would start some frames after the switch, so time is given for one to appear
    // before counting none.
    a.w.world.StepFrames(30);
    EXPECT_EQ(a.w.TopicCallsSince(before), 0u);
}

TEST(ViewSettingAlarmTest, TheBatteryAndOverlayRowsFollowTheNativeAnswers) {
    struct Row {
        std::string answer;
        bool rowShown;
        bool toggleOn;
        bool hintShown;  // the hint follows the toggle whatever the row does
    };
    // "1" is granted, "0" is not granted, and "-1" hides the row. With the row hidden the toggle
    // is still off, so the hint object stays shown by its own state.
    const Row rows[] = {
        {"1", true, true, false},   {"0", true, false, true},
        {"-1", false, false, true}, {"yes", false, false, true},  // no number counts as not applicable
        {"-2", false, false, true},  // any other answer leaves the row as it was: hidden until answered
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("answer '" + row.answer + "'");
        // Both queries get the same answer, so one table covers the battery and the overlay rows.
        // Each answer needs a new world because it is asked for on opening.
        Alarm a(row.answer, row.answer);
        ASSERT_NE(a.Open(), nullptr);
        EXPECT_EQ(a.Shown("TextBaterry"), row.rowShown);
        EXPECT_EQ(a.Shown("TextOverlay"), row.rowShown);
        EXPECT_EQ(a.On("ToggleBattery"), row.toggleOn);
        EXPECT_EQ(a.On("ToggleOverlay"), row.toggleOn);
        EXPECT_EQ(a.Shown("TextAreaBaterry"), row.hintShown);
        EXPECT_EQ(a.Shown("TextAreaOverlay"), row.hintShown);
    }
    // Reading is strict: a leading blank or an empty answer gives -1, not applicable, rather than
    // 1 or 0.
    EXPECT_EQ(ViewSettingAlarm::StateOf(" 1"), -1);
    EXPECT_EQ(ViewSettingAlarm::StateOf(""), -1);
}

TEST(ViewSettingAlarmTest, TheStatesAreReadAgainOnReturningFromTheBackground) {
    Alarm a("0", "0");
    ASSERT_NE(a.Open(), nullptr);
    ASSERT_FALSE(a.On("ToggleBattery"));
    // The user granted both on the system pages.
    a.w.world.side().SetDeviceAnswer("GetBatterySaveMode", "1");
    a.w.world.side().SetDeviceAnswer("GetSystemAlertWindowSetting", "1");
    // The device's answers have already changed, yet going to the background must not read them;
    // the return does. Checking in between shows which of the two events triggers the query.
    a.w.world.engine().SendApplicationPause(true);
    a.w.world.StepFrames(3);
    EXPECT_FALSE(a.On("ToggleBattery")) << "not while away";
    a.w.world.engine().SendApplicationPause(false);
    ASSERT_TRUE(a.w.world.StepUntil([&] { return a.On("ToggleBattery") && a.On("ToggleOverlay"); }));
    a.w.world.StepFrames(2);
    EXPECT_FALSE(a.Shown("TextAreaBaterry"));
    EXPECT_FALSE(a.Shown("TextAreaOverlay"));
}

TEST(ViewSettingAlarmTest, TheBatteryAndOverlayTogglesAskTheSystem) {
    Alarm a("0", "0");
    ASSERT_NE(a.Open(), nullptr);
    size_t before = a.w.SideCalls();
    a.w.Flip(*a.screen, "ToggleBattery");  // on
    ASSERT_TRUE(a.w.AlertSays("battery_setting_alert_msg"));
    a.w.AnswerAlert(PopupAlert::ResultCode::OK);
    EXPECT_EQ(a.w.CallsSince(before, "RequestBatterySaveMode").size(), 1u);

    // The toggle is put on by hand, since the device still answers "0", so that the next flip is a
    // switch-off. The count is taken after it, so calls this line may cause are left out.
    a.screen->ToggleButtons["ToggleBattery"]->SetOn(true);
    before = a.w.SideCalls();
    a.w.Flip(*a.screen, "ToggleBattery");  // off
    // Switching off asks no question: it opens the system's battery settings with one intent,
    // because the exemption is withdrawn there.
    const auto intents = a.w.CallsSince(before, "StartIntent");
    ASSERT_EQ(intents.size(), 1u);
    EXPECT_NE(intents[0].arg.value_or("").find(ViewSettingAlarm::kBatterySettingsIntent), std::string::npos);
    EXPECT_TRUE(a.Shown("TextAreaBaterry")) << "the hint follows the toggle at once";

    // Declined: the state is read again and the toggle goes back to it.
    before = a.w.SideCalls();
    a.w.Flip(*a.screen, "ToggleBattery");  // on
    ASSERT_TRUE(a.w.AlertSays("battery_setting_alert_msg"));
    a.w.AnswerAlert(PopupAlert::ResultCode::Cancel);
    // The device still answers "0", so reading the state again turns the toggle back off without a
    // request having been sent.
    ASSERT_TRUE(a.w.world.StepUntil([&] { return !a.On("ToggleBattery"); }));
    EXPECT_TRUE(a.w.CallsSince(before, "RequestBatterySaveMode").empty());

    // Already exempt: nothing asked.
    a.w.world.side().SetDeviceAnswer("GetBatterySaveMode", "1");
    // The toggle is put off by hand although the device now reports the exemption, so the flip to
    // on meets a state that is already granted.
    a.screen->ToggleButtons["ToggleBattery"]->SetOn(false);
    a.w.Flip(*a.screen, "ToggleBattery");
    a.w.world.StepFrames(10);
    EXPECT_TRUE(a.w.world.TopPopup().empty());

    before = a.w.SideCalls();
    // Unlike the battery toggle, this one opens the system page directly, without an alert first.
    a.w.Flip(*a.screen, "ToggleOverlay");
    EXPECT_EQ(a.w.CallsSince(before, "OpenSystemAlertWindowSetting").size(), 1u);
}

TEST(ViewSettingAlarmTest, MarketingConsentShowsWhatTheServerAcceptedOrToastsAFailure) {
    struct Row {
        const char* what;
        test::AppServer::AdAgree server;
        bool offline;
        bool storedAfter;
        bool toast;
    };
    // The stored consent changes only when the server accepts. After a refusal or without a
    // network it stays false, while the toggle remains where the user tapped it.
    const Row rows[] = {
        {"accepted", test::AppServer::AdAgree::Accept, false, true, false},
        {"refused", test::AppServer::AdAgree::Refuse, false, false, true},
        {"offline", test::AppServer::AdAgree::Accept, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Alarm a;
        ASSERT_NE(a.Open(), nullptr);
        a.w.world.server.ScriptAdAgree(row.server);
        // Optional, so that the network is taken away for the offline row alone. It ends with the
        // loop pass, and being declared after the world it is destroyed before it.
        std::optional<test::ScopedReachability> offline;
        if (row.offline) offline.emplace(engine::NetworkReachability::NotReachable);
        a.w.Flip(*a.screen, "ToggleMarketing");
        // Offline no consent question comes up: the failure toast follows the tap directly, so
        // there is no alert to answer.
        if (!row.offline) {
            ASSERT_TRUE(a.w.AlertSays("msg_ad_agree"));
            a.w.AnswerAlert(PopupAlert::ResultCode::OK);
        }
        if (row.toast) {
            ASSERT_TRUE(a.w.world.StepUntil(
                [&] { return a.ToastText() == Language::GetString("COMMON_ERROR_ALERT_1001"); }));
            EXPECT_TRUE(a.On("ToggleMarketing")) << "the toggle keeps the tapped position";
        } else {
            ASSERT_TRUE(
                a.w.world.StepUntil([&] { return DataManager::GetBool("MARKETING_AGREE_YN", false); }));
            a.w.world.StepFrames(3);
            EXPECT_TRUE(a.On("ToggleMarketing"));
        }
        EXPECT_EQ(DataManager::GetBool("MARKETING_AGREE_YN", false), row.storedAfter);
    }
}

TEST(ViewSettingAlarmTest, TheRepeatCountIsPickedAndSavedAtOnce) {
    Alarm a;
    ASSERT_NE(a.Open(), nullptr);
    a.w.Press(*a.screen, "BtnAlarmCount");
    // The second argument false cancels the picker: entry 0 was chosen, but the count stays at 2.
    a.w.Pick(0, false);
    EXPECT_EQ(AppData::current().option.AlarmCount(), 2) << "cancel changes nothing";
    a.w.Press(*a.screen, "BtnAlarmCount");
    // Entry 0 is labelled cnt_1 and stored as 0, and it is in the stored copy before the screen
    // closes.
    a.w.Pick(0);
    EXPECT_EQ(SettingsWorld::ButtonText(*a.screen, "BtnAlarmCount"), Language::GetString("cnt_1"));
    EXPECT_EQ(AppData::current().option.AlarmCount(), 0);
    EXPECT_EQ(a.StoredOption("AlarmCount"), "0");
}

TEST(ViewSettingAlarmTest, WithRingingOffTheSliderHasNoFillButItsValueIsSavedOnClosing) {
    Alarm a;
    ASSERT_NE(a.Open(), nullptr);
    ASSERT_NE(a.Slider(), nullptr);
    EXPECT_TRUE(a.FillShown());
    a.w.Flip(*a.screen, "ToggleRing");
    EXPECT_FALSE(AppData::current().option.RingEnable());
    EXPECT_EQ(a.StoredOption("RingEnable"), "0") << "saved at once";
    EXPECT_FALSE(a.FillShown());
    // The slider can still be moved with ringing off; just its fill and handle are hidden.
    a.Slider()->SetValue(0.25f);
    // Compared by its first three characters, because the stored text of the default volume may
    // carry further digits: 0.7 has no exact float. 0.25 has one, so the later checks compare the
    // whole text.
    EXPECT_EQ(a.StoredOption("AlarmVolume").substr(0, 3), "0.7") << "kept in memory until closing";
    const size_t before = a.w.SideCalls();
    a.Close();
    EXPECT_FLOAT_EQ(AppData::current().option.AlarmVolume(), 0.25f);
    EXPECT_EQ(a.StoredOption("AlarmVolume"), "0.25");
    EXPECT_EQ(a.NativeValues(before, "setup_volume"), std::vector<std::string>{"0.25"});
    // Closing sends the ring switch as well: "0", the value flipped above.
    EXPECT_EQ(a.NativeValues(before, "is_alram_on"), std::vector<std::string>{"0"});
}

TEST(ViewSettingAlarmTest, AVolumeOutsideZeroToOneIsClampedBeforeSaving) {
    for (float stored : {1.7f, -0.5f}) {
        SCOPED_TRACE(stored);
        Alarm a;
        // Put into the option directly, past the limits of the slider. Without the slider being
        // touched, 1.7 is saved as 1 and -0.5 as 0.
        AppData::current().option.SetAlarmVolume(stored);
        ASSERT_NE(a.Open(), nullptr);
        a.Close();
        EXPECT_EQ(a.StoredOption("AlarmVolume"), stored > 1 ? "1" : "0");
    }
}

TEST(ViewSettingAlarmTest, TheRingtoneShowsTheNativeChoiceAndThePickersAnswer) {
    Alarm a;
    // Seeded before opening, because the button shows the native choice as soon as the screen is
    // up.
    a.w.world.SeedNativeData("RINGTONE_URI", "content://tones/chime");
    a.w.world.SeedNativeData("RINGTONE_NAME", "Chime");
    // The picker answers with tagged text: the uri part becomes the stored address and the name
    // part the label of the button.
    a.w.world.side().SetDeviceAnswer("RunRingtonePicker", "<uri>content://tones/bell</uri><name>Bell</name>");
    ASSERT_NE(a.Open(), nullptr);
    EXPECT_EQ(SettingsWorld::ButtonText(*a.screen, "BtnRingtone"), "Chime");
    EXPECT_EQ(a.screen->ringtoneUri(), "content://tones/chime");
    const size_t before = a.w.SideCalls();
    a.w.Press(*a.screen, "BtnRingtone");
    ASSERT_TRUE(a.w.world.StepUntil([&] { return a.screen->ringtoneName() == "Bell"; }));
    EXPECT_EQ(a.screen->ringtoneUri(), "content://tones/bell");
    EXPECT_EQ(SettingsWorld::ButtonText(*a.screen, "BtnRingtone"), "Bell");
    const auto picker = a.w.CallsSince(before, "RunRingtonePicker");
    ASSERT_EQ(picker.size(), 1u);
    // The picker is given the current choice, so it can start from it, and the translated title.
    EXPECT_NE(picker[0].arg.value_or("").find("content://tones/chime"), std::string::npos);
    EXPECT_NE(picker[0].arg.value_or("").find(Language::GetString("select_sound")), std::string::npos);
}

TEST(ViewSettingAlarmTest, WithoutANativeRingtoneTheButtonAsksForOne) {
    Alarm a;
    ASSERT_NE(a.Open(), nullptr);
    EXPECT_EQ(SettingsWorld::ButtonText(*a.screen, "BtnRingtone"), Language::GetString("select_sound"));
}

TEST(ViewSettingAlarmTest, OffAndroidOnlyMarketingAndTheRepeatCountAreOffered) {
    Alarm a;
    // The override must come before CheckOS, which works out the platform flag from it, and both
    // before the screen opens.
    engine::Platform::SetOperatingSystemOverride("Windows 11");
    DataManager::CheckOS();
    ASSERT_FALSE(DataManager::bIsAndroid());
    const size_t before = a.w.SideCalls();
    ASSERT_NE(a.Open(), nullptr);
    for (const char* hidden : {"TextBaterry", "TextAreaBaterry", "TextOverlay", "TextAreaOverlay"})
        EXPECT_FALSE(a.Shown(hidden)) << hidden;
    // The rows around the toggles are switched off, not the toggles themselves, so the parent's
    // own state is checked.
    for (const char* toggle : {"TogglePush", "ToggleRing", "ToggleVibrate"})
        EXPECT_FALSE(a.screen->ToggleButtons[toggle]->object().parent()->activeSelf()) << toggle;
    EXPECT_FALSE(a.screen->DicMarks["SliderVolume"]->object().parent()->activeSelf());
    EXPECT_FALSE(a.screen->Buttons["BtnRingtone"]->object().parent()->activeSelf());
    EXPECT_TRUE(a.screen->ToggleButtons["ToggleMarketing"]->object().activeInHierarchy());
    EXPECT_TRUE(a.Shown("BtnAlarmCount"));
    EXPECT_TRUE(a.w.CallsSince(before, "GetBatterySaveMode").empty()) << "nothing asked";
    // The override and the flag are global, so both are put back: first the override, then CheckOS
    // to work out the flag again. Otherwise later tests would run as if off Android.
    engine::Platform::SetOperatingSystemOverride(std::nullopt);
    DataManager::CheckOS();
}

}  // namespace
