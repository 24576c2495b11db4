/*
 * Checks that NativeManager still answers its callers when nothing may be sent to the native side.
 * The suite runs once for each Road and expects the same results on both. One test walks a table
 * of getters whose results are turned into text, so that a single loop can compare strings,
 * numbers, switches and dates; the other covers the end ad and the banner. Answers have to arrive
 * in a later frame and not inside the call, and the side must have recorded no calls at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/device/native/NativeManager.h"
#include "framework/core/data/HString.h"
#include "tests/app/device/native/BridgeFixture.h"

using namespace vesko;
using vesko::test::BridgeFixture;

namespace {

// Where nothing is sent: off Android, or on it with the master switch off.
enum class Road { OffAndroid, SwitchOff };

class NativeManagerSelfAnswerTest : public BridgeFixture, public ::testing::WithParamInterface<Road> {
protected:
    // GoogleTest runs this after the constructors, so the road is switched on a bridge that is
    // already set up, and before the test body makes its first request.
    void SetUp() override {
        if (GetParam() == Road::OffAndroid) OffAndroid();
        if (GetParam() == Road::SwitchOff) NativeManager::CallExternFunc = false;
    }
};

// Each getter with what it hands its caller, as text.
struct Getter {
    const char* name;
    // Starts the request and hands its result, turned into text, to the function it is given.
    std::function<void(std::function<void(std::string)>)> start;
    const char* expected;
};

// The entries outlive this function, so the picker lambdas capture def by value. The inner lambdas
// copy done for a similar reason: the answer comes after start has returned. A picker's text joins
// flag and date, so a refused pick reads as "cancel" followed by the default.
std::vector<Getter> Getters() {
    const DateTime def(2024, 1, 5, 8, 30, 10);
    return {
        {"GetLocaleAsync",
         [](auto done) {
             engine::Spawn(NativeManager::GetLocaleAsync(), std::function<void(std::string)>(done));
         },
         ""},
        {"GetSDKIntAsync",
         [](auto done) {
             engine::Spawn(NativeManager::GetSDKIntAsync(),
                           std::function<void(int)>([done](int v) { done(std::to_string(v)); }));
         },
         "0"},
        {"GetStatusBarHeightAsync",
         [](auto done) {
             engine::Spawn(NativeManager::GetStatusBarHeightAsync(),
                           std::function<void(int)>([done](int v) { done(std::to_string(v)); }));
         },
         "0"},
        {"IsBLEEnableAsync",
         [](auto done) {
             engine::Spawn(NativeManager::IsBLEEnableAsync(),
                           std::function<void(bool)>([done](bool v) { done(v ? "on" : "off"); }));
         },
         "off"},
        {"GetNativeAppDataAsync",
         [](auto done) {
             engine::Spawn(NativeManager::GetNativeAppDataAsync("user_id"),
                           std::function<void(std::string)>(done));
         },
         ""},
        {"GetNativeAppData",
         [](auto done) { NativeManager::GetNativeAppData("pass", [done](HValue v) { done(v.Value()); }); },
         ""},
        {"GetBatterySaveMode", [](auto done) { NativeManager::GetBatterySaveMode(done); }, "-1"},
        {"GetSystemAlertWindowSetting", [](auto done) { NativeManager::GetSystemAlertWindowSetting(done); },
         "-1"},
        {"RunRingtonePicker", [](auto done) { NativeManager::RunRingtonePicker("", done, "Pick"); }, ""},
        {"OpenDatePicker",
         [def](auto done) {
             NativeManager::OpenDatePicker(def, [done](bool ok, DateTime d) {
                 done(std::string(ok ? "ok " : "cancel ") + HString::ToDateTimeToA(d));
             });
         },
         "cancel 2024-01-05 08:30:10"},
        {"OpenTimePicker",
         [def](auto done) {
             NativeManager::OpenTimePicker(def, [done](bool ok, DateTime d) {
                 done(std::string(ok ? "ok " : "cancel ") + HString::ToDateTimeToA(d));
             });
         },
         "cancel 2024-01-05 08:30:10"},
    };
}

TEST_P(NativeManagerSelfAnswerTest, EveryGetterCompletesWithinThreeFramesThroughTheAnswerRoad) {
    for (const Getter& getter : Getters()) {
        // Held by shared_ptr, so the completion can still write to it if the answer comes after
        // this round of the loop.
        auto got = std::make_shared<std::optional<std::string>>();
        getter.start([got](std::string a_value) { *got = std::move(a_value); });
        EXPECT_FALSE(got->has_value())
            << getter.name << ": the answer comes at a later pass, as a real one does";
        de.te().StepFrames(3);
        ASSERT_TRUE(got->has_value()) << getter.name;
        EXPECT_EQ(**got, getter.expected) << getter.name;
    }
    EXPECT_TRUE(side->calls().empty());
    // The table has eleven entries and each takes one id, counted from 1, so the last id is 11. A
    // getter that took no id, or two, would shift the number.
    EXPECT_EQ(NativeManager::lastCallbackID(), static_cast<int>(Getters().size()))
        << "self-answered requests take their ids as sent ones do";
}

TEST_P(NativeManagerSelfAnswerTest, TheEndAdAnswersAnErrorAndTheBannerIsGivenUpAfterASecond) {
    std::vector<std::string> endAd;
    NativeManager::ShowExtEndAd(
        "k", "a", "p", "1", 0, [&](HKeyValueData a_result) { endAd.push_back(a_result["isError"].Value()); });
    // The error result needs no event from the side; stepping passes is enough to deliver it, and
    // it comes once.
    StepPasses(2);
    EXPECT_EQ(endAd, std::vector<std::string>{"Y"});

    struct Listener : ExtAdBannerListener {
        int disabled = 0, visible = 0;
        void DisableExtBanner() override { ++disabled; }
        void OnExtBannerVisible() override { ++visible; }
    };
    auto listener = std::make_shared<Listener>();
    NativeManager::SetExtAdBannerListener(listener);
    NativeManager::ShowExtAdBanner("k", "a", "p", 30);
    // The steps of 0.9 and 0.2 seconds add up to 1.1, so they test the one-second check from both
    // sides.
    de.te().StepSeconds(0.9);
    EXPECT_EQ(listener->disabled, 0) << "no answer, and the check waits a second";
    de.te().StepSeconds(0.2);
    StepPasses(1);
    EXPECT_EQ(listener->disabled, 1);
    EXPECT_EQ(listener->visible, 0);
    EXPECT_FALSE(NativeManager::IsRequestingExtAdBanner());
    // Giving the banner up calls the listener as usual, but the hide that goes with it is not sent
    // either.
    EXPECT_TRUE(side->calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Roads, NativeManagerSelfAnswerTest,
                         ::testing::Values(Road::OffAndroid, Road::SwitchOff));

}  // namespace
