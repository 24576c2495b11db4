/*
 * Drives banner and interstitial ads through the engine's frames and checks which events they
 * report and when they show. A load only asks for an ad; its outcome arrives with a later frame,
 * so each test steps frames between LoadAd and its checks. The outcome follows from the unit id
 * unless one was scripted beforehand in AdService, whose state is static and shared by the tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Input.h"
#include "platform/phone/ads/AdService.h"
#include "tests/support/TestEngine.h"
#include "tests/support/UiDriver.h"

using namespace vesko;
using phone::AdBannerView;
using phone::AdInterstitial;
using phone::AdLoadOutcome;
using phone::AdService;

namespace {

class AdServiceTest : public ::testing::Test {
protected:
    // Scripted outcomes and request counts are static, so they are cleared on both sides of a
    // test. Both resets run while the engine lives: members are built before this body and
    // destroyed after the destructor's.
    AdServiceTest() { AdService::ResetForTests(); }
    ~AdServiceTest() override { AdService::ResetForTests(); }

    // The callbacks keep a reference to the caller's vector, so it must outlive the banner. The
    // tests declare it first for that reason.
    std::unique_ptr<AdBannerView> Banner(const std::string& a_strUnit, std::vector<std::string>& a_events) {
        auto banner = std::make_unique<AdBannerView>(a_strUnit);
        banner->OnAdLoaded = [&a_events] { a_events.push_back("loaded"); };
        banner->OnAdFailedToLoad = [&a_events](const std::string&) { a_events.push_back("failed"); };
        banner->OnAdClosed = [&a_events] { a_events.push_back("closed"); };
        return banner;
    }

    test::TestEngine te;
    test::UiDriver ui{te};
};

TEST_F(AdServiceTest, ABannerLoadsByItsUnitIdOrAsScriptedAndReportsOnTheNextFrame) {
    struct Case {
        const char* name;
        std::string unit;
        std::deque<AdLoadOutcome> script;
        const char* event;
        bool shown;
    };
    const Case cases[] = {
        {"a unit id loads", "unit-1", {}, "loaded", true},
        {"no unit id fails", "", {}, "failed", false},
        {"scripted failure", "unit-1", {AdLoadOutcome::Failed}, "failed", false},
        {"scripted load without an id", "", {AdLoadOutcome::Loaded}, "loaded", true},
    };
    for (const auto& c : cases) {
        // A scripted outcome wins over the unit id both ways: it fails a banner that has an id and
        // loads one that has none. An empty script leaves the id to decide.
        AdService::ScriptOutcomes(c.script);
        std::vector<std::string> events;
        auto banner = Banner(c.unit, events);
        banner->LoadAd();
        EXPECT_TRUE(events.empty()) << c.name << ": events come on the main thread later";
        te.StepFrame();
        EXPECT_EQ(events, std::vector<std::string>{c.event}) << c.name;
        EXPECT_EQ(banner->IsShown(), c.shown) << c.name;
    }
}

TEST_F(AdServiceTest, TheCloseMarkClosesTheBannerAndHideKeepsItLoaded) {
    std::vector<std::string> events;
    auto banner = Banner("unit-1", events);
    banner->LoadAd();
    te.StepFrame();
    banner->Hide();
    EXPECT_FALSE(banner->IsShown());
    banner->Show();
    EXPECT_TRUE(banner->IsShown());
    ASSERT_NE(banner->closeButton(), nullptr);
    EXPECT_TRUE(ui.Tap(banner->closeButton()->object())) << "the banner lies above the screen";
    te.StepFrames(2);
    // Hide and Show add no events of their own; only the load and the tap on the close mark do.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "closed"}));
    EXPECT_FALSE(banner->IsShown());
}

TEST_F(AdServiceTest, ABannerDestroyedBeforeItsEventHearsNothing) {
    std::vector<std::string> events;
    auto banner = Banner("unit-1", events);
    banner->LoadAd();
    // The load's event is still due when the banner goes, and the frames below are where it would
    // have arrived.
    banner.reset();
    te.StepFrames(2);
    EXPECT_TRUE(events.empty());
}

TEST_F(AdServiceTest, AnInterstitialShowsOnlyAfterLoadingAndClosesByTapOrBackKey) {
    for (const bool byBackKey : {false, true}) {
        AdInterstitial ad("fad-1");
        int loaded = 0, closed = 0;
        ad.OnAdLoaded = [&] { ++loaded; };
        ad.OnAdClosed = [&] { ++closed; };
        ad.Show();
        EXPECT_FALSE(ad.IsShown()) << "nothing to show before a load";
        ad.LoadAd();
        te.StepFrame();
        ASSERT_EQ(loaded, 1);
        ad.Show();
        ASSERT_TRUE(ad.IsShown());
        // Showing takes the loaded ad, so IsLoaded turns false while the ad is still on the
        // screen.
        EXPECT_FALSE(ad.IsLoaded()) << "a shown ad is used up";
        if (byBackKey) {
            ui.Key(engine::KeyCode::Escape);
        } else {
            EXPECT_TRUE(ui.Tap(ad.closeButton()->object()));
        }
        te.StepFrames(2);
        EXPECT_FALSE(ad.IsShown()) << byBackKey;
        EXPECT_EQ(closed, 1) << byBackKey;
    }
}

TEST_F(AdServiceTest, AFailedInterstitialReportsNothingAndCannotShow) {
    AdService::ScriptOutcomes({AdLoadOutcome::Failed});
    AdInterstitial ad("fad-1");
    int loaded = 0;
    ad.OnAdLoaded = [&] { ++loaded; };
    ad.LoadAd();
    te.StepFrames(2);
    ad.Show();
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(ad.IsShown());
    // A load that fails still counts as a request.
    EXPECT_EQ(AdService::LoadRequests(), 1);
}

}  // namespace
