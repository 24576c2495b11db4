/*
 * Checks the traffic of requests and answers between NativeManager and a scripted native side. A
 * request with a callback takes the next id, the answer names that id, and the callback found
 * under it runs in a later dispatcher pass. On top of this the tests cover the cached locale, SDK
 * number and status bar height, the exact text of the requests, the push switch, keyboard events
 * and launch extras. Ids start again at 1 after a reset, so the tests can name a request's id by
 * its place in the order of calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/device/native/NativeManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/app/device/native/BridgeFixture.h"

using namespace vesko;
using vesko::test::BridgeFixture;
using When = vesko::test::ScriptedNativeSide::When;

namespace {

// What a request sends when it is the first to take an id after a reset and adds no fields of its
// own. Requests with further fields, such as the pickers, have their whole text written out in the
// table below.
constexpr const char* ROUTING_1 = R"({"class":"NativeManager","func":"OnNativeResponse","cbid":"1"})";

class NativeManagerTest : public BridgeFixture {};

TEST_F(NativeManagerTest, CallbackIdsCountFromOneAndAnAnswerReachesOnlyItsOwnCallback) {
    // Two vectors, one for each request, so an answer that reaches the wrong callback shows up in
    // the other vector.
    std::vector<std::string> first, second;
    NativeManager::GetLocale([&](std::string a_value) { first.push_back(a_value); });
    NativeManager::GetLocale([&](std::string a_value) { second.push_back(a_value); });
    EXPECT_EQ(Texts("GetLocale"),
              (std::vector<std::string>{
                  ROUTING_1, R"({"class":"NativeManager","func":"OnNativeResponse","cbid":"2"})"}));

    ASSERT_TRUE(side->Emit(phone::NativeEntry::Response, R"({"cbid":"2","value":"kr"})"));
    EXPECT_TRUE(second.empty()) << "answers run at the next dispatcher pass, not inside the message";
    StepPasses(2);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"kr"});

    // The entry stays: a second answer with the same id runs the callback again.
    side->Emit(phone::NativeEntry::Response, R"({"cbid":"2","value":"us"})");
    StepPasses(2);
    EXPECT_EQ(second, (std::vector<std::string>{"kr", "us"}));
    EXPECT_TRUE(first.empty());
}

TEST_F(NativeManagerTest, EveryAnswerToAKeptIdRunsItsCallback) {
    // The side sends its answer two times for a single request, so the callback entry has to
    // survive the first one.
    side->Answer("GetBatterySaveMode", "1", When::Twice);
    std::vector<std::string> got;
    NativeManager::GetBatterySaveMode([&](std::string a_value) { got.push_back(a_value); });
    StepPasses(2);
    EXPECT_EQ(got, (std::vector<std::string>{"1", "1"}));
}

TEST_F(NativeManagerTest, BadAnswersAreLoggedAndDropped) {
    int calls = 0;
    // This request takes id 1 and stays unanswered while the bad answers come in. Any of them that
    // reached its callback by mistake would raise the count.
    NativeManager::GetLocale([&](std::string) { ++calls; });
    struct Row {
        const char* answer;
        const char* log;
    };
    // Id 99 has not been handed out, and 0 cannot be, as ids start at 1. The last two texts
    // already fail as JSON, before a cbid is looked for.
    const Row rows[] = {
        {R"({"cbid":"99","value":"kr"})", "unknown cbid 99"},
        {R"({"cbid":"0","value":"kr"})", "unknown cbid 0"},
        {R"({"value":"kr"})", "without a readable cbid"},
        {R"({"cbid":"one","value":"kr"})", "without a readable cbid"},
        {"kr", "not JSON"},
        {"", "not JSON"},
    };
    for (const Row& row : rows) {
        // Each row gets its own capture, so a message logged for an earlier row cannot satisfy
        // this one.
        engine::LogCapture log;
        side->Emit(phone::NativeEntry::Response, row.answer);
        StepPasses(2);
        EXPECT_EQ(calls, 0) << row.answer;
        EXPECT_TRUE(log.Contains(row.log)) << row.answer;
    }
    // The callback is still the one registered at the start, which shows that the bad answers did
    // not remove it.
    side->Emit(phone::NativeEntry::Response, R"({"cbid":"1"})");
    StepPasses(2);
    EXPECT_EQ(calls, 1) << "an answer without a value hands over \"\"";
}

TEST_F(NativeManagerTest, TheLocaleIsCachedOnlyOnceItIsNotEmpty) {
    side->Answer("GetLocale", "");
    EXPECT_EQ(Await(NativeManager::GetLocaleAsync()), "");
    side->Answer("GetLocale", "kr");
    EXPECT_EQ(Await(NativeManager::GetLocaleAsync()), "kr");
    EXPECT_EQ(side->CountOf("GetLocale"), 2u) << "\"\" is not cached, so the second call asks again";
    // The side would now say "us", so getting "kr" again proves that the value comes from the
    // cache.
    side->Answer("GetLocale", "us");
    EXPECT_EQ(Await(NativeManager::GetLocaleAsync()), "kr");
    EXPECT_EQ(side->CountOf("GetLocale"), 2u) << "a cached locale never asks again";
}

TEST_F(NativeManagerTest, TwoLocaleCallsBeforeTheFirstAnswerEachSend) {
    side->Answer("GetLocale", "kr", When::Never);
    // The completions hold their own reference to the results, so they stay valid however late an
    // answer comes.
    auto a = std::make_shared<std::optional<std::string>>();
    auto b = std::make_shared<std::optional<std::string>>();
    engine::Spawn(NativeManager::GetLocaleAsync(),
                  std::function<void(std::string)>([a](std::string v) { *a = v; }));
    engine::Spawn(NativeManager::GetLocaleAsync(),
                  std::function<void(std::string)>([b](std::string v) { *b = v; }));
    // Both requests are out before a pass is stepped, so a getter runs up to its wait as soon as
    // it is spawned. The cache is still empty then and cannot spare the second request.
    EXPECT_EQ(side->CountOf("GetLocale"), 2u);
    StepPasses(3);
    EXPECT_FALSE(a->has_value()) << "a getter waits for its answer";
    side->Reply(1, "kr");
    // The second getter receives an empty text but returns the "kr" that the first answer put into
    // the cache.
    side->Reply(2, "");
    StepPasses(3);
    EXPECT_EQ(a->value_or("-"), "kr");
    EXPECT_EQ(b->value_or("-"), "kr") << "a later empty answer leaves the cached locale";
    EXPECT_EQ(Await(NativeManager::GetLocaleAsync()), "kr");
    EXPECT_EQ(side->CountOf("GetLocale"), 2u);
}

TEST_F(NativeManagerTest, ALaterUselessAnswerLeavesACachedNumber) {
    side->Answer("GetSDKInt", "", When::Never);
    side->Answer("GetStatusBarHeight", "", When::Never);
    auto sdk = std::make_shared<std::vector<int>>();
    auto bar = std::make_shared<std::vector<int>>();
    // The getters take turns, so ids 1 and 3 belong to GetSDKInt and ids 2 and 4 to
    // GetStatusBarHeight. The replies below rely on this order.
    for (int i = 0; i < 2; ++i) {
        engine::Spawn(NativeManager::GetSDKIntAsync(),
                      std::function<void(int)>([sdk](int v) { sdk->push_back(v); }));
        engine::Spawn(NativeManager::GetStatusBarHeightAsync(),
                      std::function<void(int)>([bar](int v) { bar->push_back(v); }));
    }
    side->Reply(1, "34");  // GetSDKInt
    side->Reply(2, "63");  // GetStatusBarHeight
    // The second pair gets a zero and a text that is no number. Neither replaces the cached value,
    // and both getters return 34 and 63 from the cache instead of 0.
    side->Reply(3, "0");
    side->Reply(4, "x");
    StepPasses(3);
    EXPECT_EQ(*sdk, (std::vector<int>{34, 34}));
    EXPECT_EQ(*bar, (std::vector<int>{63, 63}));
}

TEST_F(NativeManagerTest, IntegerGettersReadTextsThatAreNoNumberAsZeroAndCacheOnlyUsefulAnswers) {
    struct Row {
        const char* answer;
        int expected;
        // 1 when the first answer was cached and served the second call, 2 when the second call
        // had to ask again.
        size_t requestsAfterSecondCall;
    };
    // The whole text has to be a number: "12px" gives 0 and not 12. A plain "0" is readable but
    // counts as no useful answer, so it is not cached either.
    const Row rows[] = {{"34", 34, 1}, {"0", 0, 2}, {"abc", 0, 2}, {"12px", 0, 2}, {"", 0, 2}};
    for (const Row& row : rows) {
        // Without this reset the 34 cached by the first row would be returned for all later rows,
        // and the ids would go on counting.
        NativeManager::ResetForTests();
        side->ClearCalls();
        side->Answer("GetSDKInt", row.answer);
        side->Answer("GetStatusBarHeight", row.answer);
        EXPECT_EQ(Await(NativeManager::GetSDKIntAsync()), row.expected) << row.answer;
        EXPECT_EQ(Await(NativeManager::GetStatusBarHeightAsync()), row.expected) << row.answer;
        Await(NativeManager::GetSDKIntAsync());
        Await(NativeManager::GetStatusBarHeightAsync());
        EXPECT_EQ(side->CountOf("GetSDKInt"), row.requestsAfterSecondCall) << row.answer;
        EXPECT_EQ(side->CountOf("GetStatusBarHeight"), row.requestsAfterSecondCall) << row.answer;
        // The getters without Async return at once with what is cached, or 0 when no useful answer
        // has come. After "abc" both give 0.
        EXPECT_EQ(NativeManager::GetSDKInt(), row.expected);
        EXPECT_EQ(NativeManager::GetStatusBarHeight(), row.expected);
    }
}

TEST_F(NativeManagerTest, InitCreatesTheMessageObjectOnceAndCachesTheStatusBarHeight) {
    // The answer is scripted before Init because Init sends this request itself. It comes two
    // frames later, so the height is not there yet when Init returns and the test has to step
    // until it is.
    side->Answer("GetStatusBarHeight", "63", When::AfterFrames, 2);
    NativeManager* component = NativeManager::Init();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(NativeManager::share(), component);
    EXPECT_NE(de.te().engine().Find("NativeManager"), nullptr);
    ASSERT_TRUE(de.StepUntil([] { return NativeManager::GetStatusBarHeight() == 63; }));
    // The text with id 1 appears once, so Init asked a single time and no other request took an id
    // before it.
    EXPECT_EQ(Texts("GetStatusBarHeight"), std::vector<std::string>{ROUTING_1});
}

TEST_F(NativeManagerTest, BluetoothIsOnExactlyWhenTheAnswerIsOne) {
    // The answer is compared as a whole: "true" does not count as on, and neither does "11",
    // though it begins with a 1.
    const std::pair<const char*, bool> rows[] = {{"1", true}, {"0", false}, {"true", false}, {"11", false}};
    for (const auto& [answer, expected] : rows) {
        side->Answer("IsBLEEnable", answer);
        EXPECT_EQ(Await(NativeManager::IsBLEEnableAsync()), expected) << answer;
    }
    EXPECT_EQ(side->CountOf("IsBLEEnable"), 4u) << "not cached";
}

// Every request, with the exact text the side receives.
TEST_F(NativeManagerTest, RequestsCarryTheirKeysInOrder) {
    struct Row {
        std::function<void()> call;
        const char* func;
        // No value means that the call is made without an argument. This is not the same as the
        // empty text, which UpdateAppWidgets sends.
        std::optional<std::string> text;
    };
    const DateTime when(2024, 1, 5, 8, 30, 10);
    // The texts are compared character by character, so the order of keys and the quotes around
    // numbers matter. Numbers are written in their short form: 0.7f gives "0.7" and not the digits
    // of its widened double, 0.699999988, and 0.0 gives "0". A DateTime without a time is sent as
    // midnight. The overload of OpenDatePicker with a latest date adds dateMax, while the other
    // leaves the key out.
    const std::vector<Row> table = {
        {[] { NativeManager::SetNativeAppData("is_test", "1"); }, "SetNativeAppData",
         R"({"key":"is_test","value":"1"})"},
        {[] { NativeManager::SetNativeAppData("is_alram_on", false); }, "SetNativeAppData",
         R"({"key":"is_alram_on","value":"0"})"},
        {[] { NativeManager::SetNativeAppData("setup_volume", 0.7f); }, "SetNativeAppData",
         R"({"key":"setup_volume","value":"0.7"})"},
        {[] { NativeManager::SetNativeAppData("d", 0.25); }, "SetNativeAppData",
         R"({"key":"d","value":"0.25"})"},
        {[] { NativeManager::SetNativeAppData("user_sn", 77); }, "SetNativeAppData",
         R"({"key":"user_sn","value":"77"})"},
        {[when] { NativeManager::SetNativeAppData("t", when); }, "SetNativeAppData",
         R"({"key":"t","value":"2024-01-05 08:30:10"})"},
        {[] { NativeManager::GetNativeAppData("RINGTONE_URI", [](HValue) {}); }, "GetNativeAppData",
         R"({"class":"NativeManager","func":"OnNativeResponse","key":"RINGTONE_URI","cbid":"1"})"},
        {[] {
             NativeManager::RunRingtonePicker(
                 "content://a", [](std::string) {}, "Pick");
         },
         "RunRingtonePicker",
         R"({"class":"NativeManager","func":"OnNativeResponse","cbid":"1","selectedUri":"content://a","message":"Pick"})"},
        {[when] { NativeManager::OpenDatePicker(when, [](bool, DateTime) {}); }, "OpenDatePicker",
         R"({"class":"NativeManager","func":"OnNativeResponse","cbid":"1","dateDefault":"2024-01-05 08:30:10"})"},
        {[when] { NativeManager::OpenDatePicker(when, DateTime(2024, 12, 31), [](bool, DateTime) {}); },
         "OpenDatePicker",
         R"({"class":"NativeManager","func":"OnNativeResponse","cbid":"1","dateDefault":"2024-01-05 08:30:10","dateMax":"2024-12-31 00:00:00"})"},
        {[when] { NativeManager::OpenTimePicker(when, [](bool, DateTime) {}); }, "OpenTimePicker",
         R"({"class":"NativeManager","func":"OnNativeResponse","cbid":"1","dateDefault":"2024-01-05 08:30:10"})"},
        {[] { NativeManager::GetBatterySaveMode([](std::string) {}); }, "GetBatterySaveMode", ROUTING_1},
        {[] { NativeManager::GetSystemAlertWindowSetting([](std::string) {}); },
         "GetSystemAlertWindowSetting", ROUTING_1},
        {[] { NativeManager::SubscribeTopic("notice_kr"); }, "SubscribeTopic", "notice_kr"},
        {[] { NativeManager::UnsubscribeTopic("notice_kr"); }, "UnsubscribeTopic", "notice_kr"},
        {[] { NativeManager::UpdateAppWidgets(); }, "UpdateAppWidgets", ""},
        {[] { NativeManager::StartIntent("android.settings.IGNORE_BATTERY_OPTIMIZATION_SETTINGS", ""); },
         "StartIntent",
         R"({"IntentName":"android.settings.IGNORE_BATTERY_OPTIMIZATION_SETTINGS","IntentData":""})"},
        {[] { NativeManager::ShowToast("Saved \"now\"", 3500); }, "ShowToast",
         R"({"message":"Saved \"now\"","duration":"3500"})"},
        {[] { NativeManager::ShowExtFad("k", "a", "p", "1700000000", 1.5); }, "ShowExtFad",
         R"({"api_key":"k","app_id":"a","package_name":"p","ime_id":"1700000000","ime_bid":"1.5"})"},
        {[] { NativeManager::ShowExtAdBanner("k", "a", "p", 30); }, "ShowExtAdBanner",
         R"({"api_key":"k","app_id":"a","package_name":"p","banner_timer":"30"})"},
        {[] { NativeManager::ShowExtEndAd("k", "a", "p", "1700000000", 0.0, [](HKeyValueData) {}); },
         "ShowExtEndAd",
         R"({"api_key":"k","app_id":"a","package_name":"p","ime_id":"1700000000","ime_bid":"0"})"},
        {[] { NativeManager::RequestBatterySaveMode(); }, "RequestBatterySaveMode", std::nullopt},
        {[] { NativeManager::OpenSystemAlertWindowSetting(); }, "OpenSystemAlertWindowSetting", std::nullopt},
        {[] { NativeManager::OpenNFCSetting(); }, "OpenNFCSetting", std::nullopt},
        {[] { NativeManager::RequestBLEEnable(); }, "RequestBLEEnable", std::nullopt},
        {[] { NativeManager::HideExtAdBanner(); }, "HideExtAdBanner", std::nullopt},
        {[] { EXPECT_TRUE(NativeManager::FinishApp()); }, "FinishApp", std::nullopt},
    };
    for (const Row& row : table) {
        // The reset starts the ids at 1 again, which is why each expected text with a cbid can say
        // "1" wherever it stands in the table.
        NativeManager::ResetForTests();
        side->ClearCalls();
        row.call();
        // This has to hold before calls()[0] is read, and it also catches a request that sends
        // more than one call.
        ASSERT_EQ(side->calls().size(), 1u) << row.func;
        EXPECT_EQ(side->calls()[0].func, row.func);
        EXPECT_EQ(side->calls()[0].arg, row.text) << row.func;
    }
}

TEST_F(NativeManagerTest, TheRingtonePickerAndTheAppDataReadSendNothingWithoutACallback) {
    // A missing callback ends both requests before an id is taken. The GetLocale below proves it
    // by still getting id 1.
    NativeManager::RunRingtonePicker("content://a", nullptr, "Pick");
    NativeManager::GetNativeAppData("RINGTONE_URI", nullptr);
    EXPECT_TRUE(side->calls().empty());
    NativeManager::GetLocale([](std::string) {});
    EXPECT_EQ(Texts("GetLocale"), std::vector<std::string>{ROUTING_1}) << "no id was used up";
}

TEST_F(NativeManagerTest, TheAppDataReadHandsOverTheStoredText) {
    // The answer is scripted for the function and not for a key, so both reads get "mina" although
    // they ask for different keys.
    side->Answer("GetNativeAppData", "mina");
    EXPECT_EQ(Await(NativeManager::GetNativeAppDataAsync("user_id")), "mina");
    std::optional<std::string> got;
    NativeManager::GetNativeAppData("pass", [&](HValue a_value) { got = a_value.Value(); });
    StepPasses(2);
    EXPECT_EQ(got.value_or("-"), "mina");
}

TEST_F(NativeManagerTest, ThePushSwitchIsSentOnlyWhenItChangesOrWhenForced) {
    // The first call changes the stored state from off to on and is sent; the second finds no
    // change and sends nothing. The forced call then makes two sends, and of the two calls that
    // switch off only the first goes out, which makes three.
    NativeManager::SetPushYn(true, "tok", false);
    NativeManager::SetPushYn(true, "tok", false);
    EXPECT_EQ(Texts("SetPushYn"), std::vector<std::string>{R"({"on":"Y","token":"tok"})"});
    NativeManager::SetPushYn(true, "tok", true);
    EXPECT_EQ(side->CountOf("SetPushYn"), 2u);
    NativeManager::SetPushYn(false, "tok", false);
    NativeManager::SetPushYn(false, "tok", false);
    EXPECT_EQ(Texts("SetPushYn").back(), R"({"on":"N","token":"tok"})");
    EXPECT_EQ(side->CountOf("SetPushYn"), 3u);
    // The fallback for a missing entry is true here, so reading false proves that the last sent
    // state was stored.
    EXPECT_FALSE(DataManager::GetBool("LAST_SENT_PUSH_YN", true));
}

TEST_F(NativeManagerTest, AFreshStoreTakesTheSwitchOffAsSentAlready) {
    // Nothing is stored yet and a missing entry counts as off, so switching off is no change and
    // sends nothing. Forcing would be needed to send it.
    NativeManager::SetPushYn(false, "tok", false);
    EXPECT_EQ(side->CountOf("SetPushYn"), 0u);
}

TEST_F(NativeManagerTest, TheKeyboardEventSetsTheHeightInPixels) {
    // The event gives the height as a share of the screen height, so with 2000 pixels a share of
    // 0.35 becomes 700.
    de.te().engine().screen().height = 2000;
    NativeManager::share();
    struct Row {
        const char* event;
        int expected;
    };
    // The rows build on each other: the first sets 700 and the three rejected events after it must
    // leave that value alone. 0.2004 of 2000 is 400.8, which is cut to 400, and a height of 0 is a
    // valid value that sets 0.
    const Row rows[] = {
        {R"({"msg":"keyboard","height":"0.35"})", 700},   {R"({"msg":"other","height":"0.5"})", 700},
        {R"({"msg":"keyboard","height":"wide"})", 700},   {"not json", 700},
        {R"({"msg":"keyboard","height":"0.2004"})", 400}, {R"({"msg":"keyboard","height":"0"})", 0},
    };
    for (const Row& row : rows) {
        // No pass is stepped before the check, so the event has to take effect inside Emit, unlike
        // an answer.
        side->Emit(phone::NativeEntry::Event, row.event);
        EXPECT_EQ(NativeManager::_keyboardHeight, row.expected) << row.event;
    }
}

TEST_F(NativeManagerTest, NothingReachesTheSideOffAndroid) {
    OffAndroid();
    EXPECT_FALSE(NativeManager::CallNative("FinishApp"));
    EXPECT_FALSE(NativeManager::CallNative("ShowToast", "{}"));
    // Even the forced switch is held back, so forcing skips only the comparison with the last sent
    // state and not the platform check.
    NativeManager::SetPushYn(true, "tok", true);
    NativeManager::SetNativeAppData("is_test", "1");
    EXPECT_TRUE(side->calls().empty());
}

TEST_F(NativeManagerTest, IntentExtrasComeFromTheLaunchIntent) {
    // The value -17 comes back unchanged, so a negative extra is not mistaken for a missing one.
    // Only call_id, which is not in the intent, gives the default.
    phone::LaunchIntent::SetIntExtras({{"call_widget", 3}, {"SelectBabyWidget", -17}});
    EXPECT_EQ(NativeData::Android::GetIntentIntExtra("call_widget", -1), 3);
    EXPECT_EQ(NativeData::Android::GetIntentIntExtra("SelectBabyWidget", -1), -17);
    EXPECT_EQ(NativeData::Android::GetIntentIntExtra("call_id", -1), -1);
    // Once cleared, a name that was found before gives the default again. Clearing also keeps the
    // extras from reaching later tests.
    phone::LaunchIntent::Clear();
    EXPECT_EQ(NativeData::Android::GetIntentIntExtra("call_widget", -1), -1);
}

}  // namespace
