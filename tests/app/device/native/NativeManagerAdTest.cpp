/*
 * Checks the ad calls of NativeManager against a scripted native side. A banner request gets one
 * second: a success event within it is reported as visible, and if no event has come the check at
 * its end disables the banner and hides it. End ad events go to the callback of the latest request
 * instead. The fixture registers its listener before a test body starts, so the tests only make
 * requests, inject events and step the engine clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/device/native/NativeManager.h"
#include "tests/app/device/native/BridgeFixture.h"

using namespace vesko;
using vesko::test::BridgeFixture;

namespace {

struct RecordingListener : ExtAdBannerListener {
    int disabled = 0, visible = 0;
    void DisableExtBanner() override { ++disabled; }
    void OnExtBannerVisible() override { ++visible; }
};

class NativeManagerAdTest : public BridgeFixture {
protected:
    NativeManagerAdTest() {
        NativeManager::share();
        NativeManager::SetExtAdBannerListener(listener);
    }
    // When Emit returns false, the ASSERT ends only this helper and not the calling test. The pass
    // stepped afterwards lets the event take effect before the caller reads the counters.
    void Banner(const std::string& a_event) {
        ASSERT_TRUE(side->Emit(phone::NativeEntry::ExtBanner, a_event));
        StepPasses(1);
    }
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(NativeManagerAdTest, ABannerShownWithinTheSecondIsReportedVisibleOnce) {
    NativeManager::ShowExtAdBanner("k", "a", "p", 30);
    Banner(R"({"isError":"N"})");
    EXPECT_EQ(listener->visible, 1);
    Banner(R"({"isError":"N"})");
    EXPECT_EQ(listener->visible, 1) << "only the first event of a request counts";
    de.te().StepSeconds(1.5);
    EXPECT_EQ(listener->disabled, 0) << "the check finds the request answered";
    EXPECT_EQ(side->CountOf("HideExtAdBanner"), 0u);
}

TEST_F(NativeManagerAdTest, ASuccessAfterTheCheckIsIgnoredAndAnErrorIsAlwaysActedOn) {
    NativeManager::ShowExtAdBanner("k", "a", "p", 30);
    // 1.2 seconds lie past the one-second check, which finds no answer and gives the banner up.
    de.te().StepSeconds(1.2);
    StepPasses(1);
    EXPECT_EQ(listener->disabled, 1);
    EXPECT_EQ(side->CountOf("HideExtAdBanner"), 1u);
    Banner(R"({"isError":"N"})");
    EXPECT_EQ(listener->visible, 0);

    Banner(R"({"isError":"Y"})");
    EXPECT_EQ(listener->disabled, 2);
    EXPECT_EQ(side->CountOf("HideExtAdBanner"), 2u);
    Banner("no json");
    EXPECT_EQ(listener->disabled, 2) << "an event that is not JSON is dropped";
}

TEST_F(NativeManagerAdTest, WithoutAListenerTheBannerEntriesDoNothing) {
    listener.reset();
    NativeManager::ShowExtAdBanner("k", "a", "p", 30);
    Banner(R"({"isError":"Y"})");
    de.te().StepSeconds(1.2);
    // The single hide belongs to the error event. At 1.2 seconds the check finds the request
    // answered and adds none.
    EXPECT_EQ(side->CountOf("HideExtAdBanner"), 1u);
}

TEST_F(NativeManagerAdTest, TheEndAdCallbackStaysForEveryStatusAndTheLatestRequestOwnsIt) {
    std::vector<std::string> first, second;
    NativeManager::ShowExtEndAd("k", "a", "p", "1", 0,
                                [&](HKeyValueData a_r) { first.push_back(a_r["status"].Value()); });
    side->Emit(phone::NativeEntry::ExtEndAd, R"({"status":"AD_SHOW"})");
    side->Emit(phone::NativeEntry::ExtEndAd, R"({"status":"AD_FINISH"})");
    // No pass is stepped after Emit, so a callback that ran later would fail here.
    EXPECT_EQ(first, (std::vector<std::string>{"AD_SHOW", "AD_FINISH"})) << "called at once, and kept";
    NativeManager::ShowExtEndAd("k", "a", "p", "2", 0,
                                [&](HKeyValueData a_r) { second.push_back(a_r["status"].Value()); });
    side->Emit(phone::NativeEntry::ExtEndAd, R"({"status":"AD_FINISH"})");
    side->Emit(phone::NativeEntry::ExtEndAd, "broken");
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second, std::vector<std::string>{"AD_FINISH"});
}

}  // namespace
