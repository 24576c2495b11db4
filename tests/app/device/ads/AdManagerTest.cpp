/*
 * Checks how the ad manager loads and groups its list, picks a banner for the main area, fills the
 * single banner areas and records views and clicks. The usual path is to script the locale, the
 * server and the app values, make navigation and ads, push a screen with numbered areas, switch
 * ads on and step the engine. Area 1 holds the main banner, which is the house, outside or service
 * one; areas 11 and 12 hold single banners. Results are read from the last main choice, the area's
 * preferred height, the objects made in it and the event queue. Tests that loop over full setups
 * destroy the manager themselves before the next round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/settings/DataManager.h"
#include "app/device/ads/AdManager.h"
#include "framework/core/text/HColor.h"
#include "platform/engine/Platform.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/app/device/ads/AdManagerFixture.h"

using namespace vesko;
using vesko::test::ScriptedReply;

namespace {

class AdManagerTest : public vesko::test::AdManagerFixture {
protected:
    // Lists are grouped by kind under "T" plus the number, so kind 11 is read from "T11". Keys
    // come back in stored order, which a refresh may shuffle; callers that check after one sort
    // them first.
    std::vector<std::string> GroupKeys(int a_nKind) {
        std::vector<std::string> keys;
        HKeyValueDataNode& groups = (*ads->AdBannerList())["T" + std::to_string(a_nKind)];
        for (int i = 0; i < groups.Count(); ++i) keys.push_back(groups[i]->Key());
        return keys;
    }
    // Ads on, on a screen with the given areas, under "kr".
    Screen ShowScreen(std::vector<int> a_kinds, std::vector<std::string> a_mainParams = {}) {
        SetLocale("kr");
        ServeFullList();
        MakeNavigation();
        MakeAds();
        Screen screen = MakeScreen("ViewMain", std::move(a_kinds), false, std::move(a_mainParams));
        Push(screen);
        ads->SetAdEnable(true);
        world.engine.StepPasses(3);
        return screen;
    }
    // The preferred height tells which banner the area was laid out for: 270 for the house banner,
    // 338 for the outside one.
    static float Height(HDicMark* a_area) {
        return a_area->object().GetComponent<engine::LayoutElement>()->preferredHeight();
    }
};

// A good reply replaces the stored list. Being offline, a refusal or an unreadable body leaves the
// store untouched and falls back on it, and without a stored list the manager has none at all.
TEST_F(AdManagerTest, TheListIsLoadedOnlineCachedAndReadBackOfflineOrAfterARefusal) {
    struct Case {
        const char* name;
        bool online;
        std::string cached;
        std::optional<std::string> reply;  // none: the fixture list
        bool list;
        // "full" is a marker, not literal text: the loop then looks for ad 501 in the store
        // instead of comparing the whole string.
        std::string stored;  // "LAST_AD_LIST" afterwards
    };
    // One ad only, so a count of 1 proves that the cache was used, against 12 for the fixture
    // list.
    const std::string cached = R"([{"_id":"9","ad_type":"3"}])";
    const Case cases[] = {
        {"online", true, cached, std::nullopt, true, "full"},
        {"offline with a cache", false, cached, std::nullopt, true, cached},
        {"offline without a cache", false, "", std::nullopt, false, ""},
        {"refused", true, cached, *vesko::test::AppServer::FixtureText("api/GetAdList_V3_Refused"), true,
         cached},
        {"not JSON", true, cached, "<response>oops</response>", true, cached},
        {"refused without a cache", true, "", "<response>{\"rc\":\"0\"}</response>", false, ""},
    };
    for (const auto& c : cases) {
        // Written before MakeAds each round, because the online case overwrites the store and
        // would otherwise leak its list into the cases after it.
        DataManager::SetString("LAST_AD_LIST", c.cached);
        if (c.reply) {
            server.Override("GetAdList_V3", ScriptedReply{200, *c.reply});
        } else {
            ServeFullList();
        }
        engine::Platform::SetInternetReachabilityOverride(
            c.online ? engine::NetworkReachability::ViaLocalAreaNetwork
                     : engine::NetworkReachability::NotReachable);
        MakeAds();
        // Checked without stepping the engine, so the list has to be in place when MakeAds
        // returns.
        EXPECT_EQ(ads->AdList().has_value(), c.list) << c.name;
        const std::string stored = DataManager::GetString("LAST_AD_LIST");
        if (c.stored == "full") {
            EXPECT_NE(stored.find("\"_id\":\"501\""), std::string::npos) << c.name << ": " << stored;
            ASSERT_TRUE(ads->AdList()) << c.name;
            EXPECT_EQ(ads->AdList()->Count(), 12) << c.name;
        } else {
            EXPECT_EQ(stored, c.stored) << c.name;
        }
        if (c.list && c.stored != "full") {
            EXPECT_EQ(ads->AdList()->Count(), 1) << c.name << ": the cache";
        }
        engine::Object::Destroy(&ads->object());
        world.engine.StepPasses(3);
    }
    // The override is global to the platform, so the last round's value is replaced with a
    // reachable network.
    engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::ViaLocalAreaNetwork);
}

// Ads that share a group are gathered under one key: group "10" holds two of them and still
// appears once. Expired groups are still present here, since only a refresh drops them.
TEST_F(AdManagerTest, TheDerivedListsKeepGroupsInOrderOfFirstAppearance) {
    ServeFullList();
    MakeAds();
    ads->OnInitBannerList();
    EXPECT_EQ(GroupKeys(1), (std::vector<std::string>{"10", "103", "20", "30", "40"}));
    EXPECT_EQ((*ads->AdBannerList())["T1"]["10"].Count(), 2);
    EXPECT_EQ(GroupKeys(11), std::vector<std::string>{"201"});
    EXPECT_EQ(GroupKeys(12), std::vector<std::string>{"301"});
    EXPECT_EQ(ads->AdStartList()->Count(), 1);
    EXPECT_EQ(ads->AdQuitList()->Count(), 1);
}

// The list starts with five groups of kind 1; the first refresh drops "20" and "30", and the
// remaining three give a rotating banner of three pages.
TEST_F(AdManagerTest, TheHouseBannerDropsExpiredGroupsAndRecordsItsPages) {
    Screen screen = ShowScreen({1});
    ASSERT_EQ(ads->LastMainChoice(), MainBannerKind::House) << "no app values: the house banner";
    HPageView* rotating = AdManager::RotatingBannerIn(*screen.areas[1]);
    ASSERT_NE(rotating, nullptr);
    EXPECT_TRUE(rotating->object().activeSelf());
    EXPECT_EQ(Height(screen.areas[1]), 270);
    std::vector<std::string> kept = GroupKeys(1);
    // Sorted because the house refresh shuffles the groups, so their order is not fixed.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"10", "103", "40"}))
        << "the expired group and the one without an end are gone at the first refresh";
    world.engine.StepPasses(4);
    EXPECT_EQ(rotating->nPageCount(), 3);

    // A second refresh must reuse the rotating banner: the same pointer comes back, and the
    // search, which includes inactive children, still finds exactly one.
    ads->RefreshBanner();
    world.engine.StepPasses(4);
    EXPECT_EQ(AdManager::RotatingBannerIn(*screen.areas[1]), rotating) << "made once per area";
    EXPECT_EQ(screen.areas[1]->object().GetComponentsInChildren<HPageView>(true).size(), 1u);
}

// With only DCAMP_BANNER_RATIO set, the shares are 0, 0 and 1, so the draw can land on nothing but
// the outside banner. The other cases therefore show a rule overriding the draw, not luck.
TEST_F(AdManagerTest, TheOutsideBannerIsChosenByRatioAndKeptOffWhereItMustNot) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<std::string> params;
        bool offline;
        bool popup;
        MainBannerKind expected;
        float height;
    };
    const Case cases[] = {
        {"fixed 0, 0, 1", {{"DCAMP_BANNER_RATIO", "1"}}, {}, false, false, MainBannerKind::Outside, 338},
        {"excluded screen",
         {{"DCAMP_BANNER_RATIO", "1"}},
         {"EXCLUDE_EXT_BANNER"},
         false,
         false,
         MainBannerKind::House,
         270},
        {"offline", {{"DCAMP_BANNER_RATIO", "1"}}, {}, true, false, MainBannerKind::House, 270},
        {"auto 10 with 3 groups, excluded",
         {{"USE_AUTO_BANNER_RATIO", "10"}},
         {"EXCLUDE_EXT_BANNER"},
         false,
         false,
         MainBannerKind::House,
         270},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The app values are shared by the rounds, so a ratio left from one case would change the
        // odds of the next.
        AppData::current().appValue.Clear();
        for (const auto& [k, v] : c.values) SetValue(k, v);
        Screen screen = ShowScreen({1}, c.params);
        if (c.offline) {
            // ShowScreen has already chosen a banner while online. The flag covers just this
            // refresh, which must move the area back to the house banner, and is cleared so that
            // later rounds start online.
            AppHooks::Get()->Offline().OFFLINE_MODE = true;
            ads->RefreshBanner();
            world.engine.StepPasses(3);
            AppHooks::Get()->Offline().OFFLINE_MODE = false;
        }
        EXPECT_EQ(ads->LastMainChoice(), c.expected);
        EXPECT_EQ(Height(screen.areas[1]), c.height);
        nav->PopAll();
        engine::Object::Destroy(&ads->object());
        engine::Object::Destroy(&nav->object());
        world.engine.StepPasses(4);
    }
}

// An error answer from the phone side switches the outside banner off for a while, and a new
// choice falls to the house banner even though the ratio still gives the outside one the whole
// share.
TEST_F(AdManagerTest, AnOutsideFailureSuspendsItForFiveSecondsAndChoosesAgain) {
    SetValue("DCAMP_BANNER_RATIO", "1");
    Screen screen = ShowScreen({1});
    ASSERT_EQ(ads->LastMainChoice(), MainBannerKind::Outside);
    EXPECT_EQ(side->CountOf("ShowExtAdBanner"), 1u);
    side->Emit(phone::NativeEntry::ExtBanner, R"({"isError":"Y"})");
    world.engine.StepPasses(2);
    EXPECT_TRUE(ads->IsExtBannerDisabled());
    // Half a second lies well inside the five-second suspension; the five more below bring the
    // total to 5.5 and so past its end.
    world.engine.te().StepSeconds(0.5);
    EXPECT_EQ(ads->LastMainChoice(), MainBannerKind::House) << "suspended: the house banner";
    EXPECT_EQ(Height(screen.areas[1]), 270);
    world.engine.te().StepSeconds(5);
    EXPECT_FALSE(ads->IsExtBannerDisabled());
    // The suspension ending only makes the outside banner eligible; this refresh makes the new
    // choice.
    ads->RefreshBanner();
    world.engine.StepPasses(3);
    EXPECT_EQ(ads->LastMainChoice(), MainBannerKind::Outside) << "chosen again after the suspension";
}

// Service and outside banners get equal shares, so either may be drawn at first. Once the service
// banner has failed it drops out of the draw and the outside banner is the only one left with a
// share.
TEST_F(AdManagerTest, AServiceBannerFailureLeavesItOutAndTheOutsideBannerTakesItsShare) {
    SetValue("ADMOB_BANNER_RATIO", "1");
    SetValue("DCAMP_BANNER_RATIO", "1");
    // Thirty scripted failures are more than the twenty rounds of the loop below, so a load
    // started there does not run out of them.
    phone::AdService::ScriptOutcomes(std::deque<phone::AdLoadOutcome>(30, phone::AdLoadOutcome::Failed));
    SetLocale("kr");
    ServeFullList();
    MakeNavigation();
    MakeAds();
    ads->InitAds("banner-unit", "");
    Screen screen = MakeScreen("ViewMain", {1});
    Push(screen);
    // A refresh runs to its end at once; switch on until a draw lands on the service banner.
    for (int i = 0; i < 20; ++i) {
        ads->SetAdEnable(true);
        // Leaves before any pass is stepped: the failure has not been delivered yet, so the choice
        // still reads Service and the banner object still exists for the next two checks.
        if (ads->LastMainChoice() == MainBannerKind::Service) break;
        world.engine.StepPasses(2);
    }
    ASSERT_EQ(ads->LastMainChoice(), MainBannerKind::Service);
    ASSERT_NE(ads->ServiceBanner(), nullptr);
    world.engine.StepPasses(3);
    EXPECT_FALSE(ads->IsAdmobBannerOn());
    EXPECT_EQ(ads->LastMainChoice(), MainBannerKind::Outside)
        << "the refresh after the failure leaves it out";
    EXPECT_EQ(Height(screen.areas[1]), 338);
}

// Kind 11 has an image that arrives and kind 12 has one that does not. The second keeps its grey
// placeholder and records no view, which is why only "0:201" is in the queue.
TEST_F(AdManagerTest, SingleBannersShowThePlaceholderThenTheImageAndCountOnlyAShownImage) {
    phone::AdService::ScriptOutcomes({phone::AdLoadOutcome::Loaded});
    SetValue("ADMOB_BANNER_RATIO", "1");
    Screen screen = ShowScreen({11, 12});
    HDicMark* k11 = screen.areas[11];
    HDicMark* k12 = screen.areas[12];
    engine::Image* image11 = k11->object().GetComponent<engine::Image>();
    ASSERT_NE(image11, nullptr);
    ASSERT_TRUE(world.StepUntil([&] { return image11->sprite() != nullptr; })) << "the image arrives";
    world.engine.StepPasses(2);
    engine::Image* image12 = k12->object().GetComponent<engine::Image>();
    ASSERT_NE(image12, nullptr);
    EXPECT_EQ(image12->sprite(), nullptr) << "a missing image keeps the placeholder";
    EXPECT_EQ(image12->color(), HColor::Create().FromHexString("#c9c9c9").ToColor());
    EXPECT_EQ(Events(), std::vector<std::string>{"0:201"})
        << "the expired single banner still shows; only a shown image counts";
    engine::Button* button = k11->object().GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    // The click is recorded at once, while the link opens some passes later, hence the wait before
    // Opened() is read.
    button->onClick().Invoke();
    EXPECT_EQ(Events(), (std::vector<std::string>{"0:201", "1:201"}));
    ASSERT_TRUE(world.StepUntil([&] { return !Opened().empty(); }));
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.com/k11"});
}

// The main area draws the service banner first, then filling the kind 11 area hides it. The last
// choice stays Service because hiding is not a new choice.
TEST_F(AdManagerTest, AKind11AreaWithAdsHidesTheServiceBannerOfTheMainArea) {
    SetValue("ADMOB_BANNER_RATIO", "1");
    SetLocale("kr");
    ServeFullList();
    MakeNavigation();
    MakeAds();
    ads->InitAds("banner-unit", "");
    Screen screen = MakeScreen("ViewMain", {1, 11});
    Push(screen);
    ads->SetAdEnable(true);
    world.engine.StepPasses(4);
    EXPECT_EQ(ads->LastMainChoice(), MainBannerKind::Service);
    EXPECT_EQ(ads->ServiceBanner(), nullptr) << "the single banner hid it";
    EXPECT_FALSE(ads->IsAdmobBannerOn());
}

// Outside "kr" the areas get a note instead of ads and no main banner is chosen. Switching on and
// three more refreshes would leave several notes if the manager did not look for an existing one.
TEST_F(AdManagerTest, OutsideKoreaEveryAreaShowsTheNoteOnce) {
    SetLocale("us");
    ServeFullList();
    MakeNavigation();
    MakeAds();
    Screen screen = MakeScreen("ViewMain", {1, 11, 12});
    Push(screen);
    ads->SetAdEnable(true);
    for (int i = 0; i < 3; ++i) {
        ads->RefreshBanner();
        world.engine.StepPasses(3);
    }
    for (auto& [kind, area] : screen.areas) {
        int notes = 0;
        for (size_t i = 0; i < area->object().childCount(); ++i)
            notes += area->object().GetChild(i)->name() == "AdBannerBetaNote" ? 1 : 0;
        EXPECT_EQ(notes, 1) << "kind " << kind;
        EXPECT_EQ(AdManager::RotatingBannerIn(*area), nullptr) << "kind " << kind;
    }
    EXPECT_FALSE(ads->LastMainChoice().has_value());
}

// The click is recorded before and apart from the opening of the link, so ads 7 and 8 both count
// although no link is opened.
TEST_F(AdManagerTest, ALinkTheOpenerRefusesOpensNothingButTheClickCounts) {
    MakeAds();
    ads->OpenAdLink(7, "javascript:alert(1)");
    ads->OpenAdLink(8, "");
    // Each event is written by a worker of its own, so the queue holds them in either order.
    std::vector<std::string> events = Events();
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"1:7", "1:8"}));
    world.engine.StepPasses(5);
    EXPECT_TRUE(Opened().empty());
}

}  // namespace

namespace {

// Ties the three views of one page together: the group at its index, the view recorded when it is
// shown, and the click and link when it is tapped.
TEST_F(AdManagerTest, RotatingPagesShowTheFirstAdOfTheirGroupAndRecordViewsAndClicks) {
    Screen screen = ShowScreen({1});
    HPageView* rotating = AdManager::RotatingBannerIn(*screen.areas[1]);
    ASSERT_NE(rotating, nullptr);
    // The test turns the pages itself: waits for the images on a busy machine can outlast the rotation's ten
    // seconds of frame time, and a page turned meanwhile records a view of its own.
    rotating->fAutoRotateInterval = 0;
    ASSERT_TRUE(world.StepUntil([&] { return rotating->nPageCount() == 3; }));
    HKeyValueDataNode& groups = (*ads->AdBannerList())["T1"];
    // Page n shows group n, and within the group the ad at index 0; its "_id" is what the recorded
    // event carries. With two ads in a group, only the first is expected.
    auto firstId = [&](int a_nPage) { return groups[a_nPage]->operator[](0)->FindChild("_id")->Value(); };
    world.engine.StepPasses(4);
    // Only the last event is compared, because pages shown before the rotation was stopped may
    // have recorded views too.
    const std::vector<std::string> seen = Events();
    ASSERT_FALSE(seen.empty()) << "the first page counts as a view";
    EXPECT_EQ(seen.back(), "0:" + firstId(rotating->nCurPageIndex()));

    rotating->SetPage(1, false);
    world.engine.StepPasses(4);
    EXPECT_EQ(Events().back(), "0:" + firstId(1)) << "each page change records its group's first ad";

    // Pages are filled as their slots show them; the one with an image is a page the user can tap.
    auto shownPageButton = [&]() -> engine::Button* {
        for (engine::Button* b : rotating->object().GetComponentsInChildren<engine::Button>(false)) {
            engine::Image* img = b->object().GetComponent<engine::Image>();
            if (img && img->sprite()) return b;
        }
        return nullptr;
    };
    ASSERT_TRUE(world.StepUntil([&] { return shownPageButton() != nullptr; }))
        << "images come through the cache";
    shownPageButton()->onClick().Invoke();
    const std::string click = Events().back();
    // The button found may belong to any of the three pages, not necessarily the current one, so
    // the click is matched against all three first ads.
    const std::vector<std::string> ids = {firstId(0), firstId(1), firstId(2)};
    ASSERT_EQ(click.substr(0, 2), "1:");
    EXPECT_NE(std::find(ids.begin(), ids.end(), click.substr(2)), ids.end()) << click;
    ASSERT_TRUE(world.StepUntil([&] { return !Opened().empty(); }));
    // rfind with position 0 returns 0 only when the text starts with the prefix, so this is a
    // starts-with check.
    EXPECT_EQ(Opened().front().rfind("https://example.com/", 0), 0u) << Opened().front();
}

}  // namespace

namespace {

// With an automatic ratio of 10 and three house groups, the outside banner gets about 7 draws in
// 10, so a hundred refreshes should land near 70. The exact 73 belongs to this seed and this
// sequence of draws.
TEST_F(AdManagerTest, TheAutomaticRatioChoosesTheOutsideBannerAboutSevenTimesInTen) {
    Screen screen = ShowScreen({1});
    // The first refresh (the house banner) has left three groups of the rotating banner.
    ASSERT_EQ((*ads->AdBannerList())["T1"].Count(), 3);
    SetValue("USE_AUTO_BANNER_RATIO", "10");
    // Seeded after ShowScreen, whose own refresh draws from the generator too; seeding earlier
    // would shift the sequence and change the count.
    ads->Random().seed(kSeed);
    int outside = 0;
    for (int i = 0; i < 100; ++i) {
        ads->RefreshBanner();
        outside += ads->LastMainChoice() == MainBannerKind::Outside ? 1 : 0;
    }
    // The house refreshes draw their shuffles from the same generator.
    EXPECT_EQ(outside, 73) << "seed " << kSeed;
}

}  // namespace

namespace {

// Two gates are checked in turn: no area is filled while ads are off, and the service banner and
// interstitial are not created or loaded without unit ids.
TEST_F(AdManagerTest, NothingShowsBeforeAdsAreSwitchedOnOrWithoutItsUnitIds) {
    SetLocale("kr");
    ServeFullList();
    MakeNavigation();
    MakeAds();
    Screen screen = MakeScreen("ViewMain", {1, 11});
    Push(screen);
    ads->RefreshBanner();
    world.engine.StepPasses(3);
    EXPECT_FALSE(ads->LastMainChoice().has_value()) << "ads are off until the main screen switches them on";
    EXPECT_EQ(AdManager::RotatingBannerIn(*screen.areas[1]), nullptr);
    EXPECT_EQ(screen.areas[11]->object().GetComponent<engine::Image>(), nullptr);

    ads->ShowAdmobBanner();
    ads->ShowAdmobFad();
    world.engine.StepPasses(2);
    EXPECT_EQ(ads->ServiceBanner(), nullptr) << "no banner unit id was given";
    EXPECT_EQ(ads->Interstitial(), nullptr) << "no interstitial unit id was given";
    EXPECT_EQ(phone::AdService::LoadRequests(), 0);

    // The first call creates the interstitial and starts its load; the second must return the same
    // object and leave the request count at 1.
    ads->InitAds("", "fad-unit");
    phone::AdInterstitial* first = ads->Interstitial();
    ads->InitAds("", "fad-unit");
    EXPECT_EQ(ads->Interstitial(), first) << "one interstitial for the process";
    EXPECT_EQ(phone::AdService::LoadRequests(), 1);
}

// The list has one ad of kind 12 and none of kind 11. That ad has no image address, yet its area
// stays active: what hides an area is having no ads, not lacking an image.
TEST_F(AdManagerTest, ASingleBannerAreaWithoutAdsIsHidden) {
    SetLocale("kr");
    server.Override(
        "GetAdList_V3",
        ScriptedReply{200, R"(<response>{"rc":"1","ad_list":[{"_id":"1","ad_type":"12"}]}</response>)"});
    MakeNavigation();
    MakeAds();
    Screen screen = MakeScreen("ViewMain", {11, 12});
    Push(screen);
    ads->SetAdEnable(true);
    world.engine.StepPasses(3);
    EXPECT_FALSE(screen.areas[11]->object().activeSelf());
    EXPECT_TRUE(screen.areas[12]->object().activeSelf());
}

}  // namespace

namespace {

// An answer that the outside banner is visible is handled in two ways: with no popup open it hides
// the rotating banner, and with one open the outside banner is hidden and the rotating one
// returns.
TEST_F(AdManagerTest, AVisibleOutsideBannerHidesTheRotatingOneOrGivesWayToAPopup) {
    SetLocale("kr");
    ServeFullList();
    MakeNavigation();
    MakeAds();
    Screen screen = MakeScreen("ViewMain", {1}, true);
    Push(screen);
    ads->SetAdEnable(true);
    // No ratio is set yet, so this first refresh picks the house banner and creates the rotating
    // one that the rest of the test needs.
    world.engine.StepPasses(3);
    HPageView* rotating = AdManager::RotatingBannerIn(*screen.areas[1]);
    ASSERT_NE(rotating, nullptr) << "the plain mark serves the main banner";
    SetValue("DCAMP_BANNER_RATIO", "1");
    ads->RefreshBanner();
    ASSERT_EQ(ads->LastMainChoice(), MainBannerKind::Outside);

    // The rotating banner turns up again (as a late refresh may show it): the visible outside one hides it.
    rotating->object().SetActive(true);
    side->Emit(phone::NativeEntry::ExtBanner, R"({"isError":"N"})");
    world.engine.StepPasses(2);
    ASSERT_TRUE(world.StepUntil([&] { return !rotating->object().activeSelf(); }));
    EXPECT_FALSE(ads->IsExtBannerDisabled());

    // With a popup open the outside banner goes and the rotating banner comes back.
    ads->RefreshBanner();
    HParams params;
    nav->PushPopup("PopupQuitAd", std::move(params), true);
    world.engine.StepPasses(4);
    // Counted after the popup has opened, so a hide caused by the opening itself cannot satisfy
    // the check.
    const size_t hides = side->CountOf("HideExtAdBanner");
    side->Emit(phone::NativeEntry::ExtBanner, R"({"isError":"N"})");
    world.engine.StepPasses(2);
    EXPECT_GT(side->CountOf("HideExtAdBanner"), hides);
    EXPECT_TRUE(rotating->object().activeSelf());
    EXPECT_FALSE(ads->IsExtBannerDisabled()) << "a rotating banner to show: no suspension";
}

}  // namespace

namespace {

// The area is destroyed while its image request is in flight; when the image arrives there is
// nothing to put it on, so no view may be recorded.
TEST_F(AdManagerTest, ASingleBannerImageArrivingAfterItsAreaIsGoneSetsNothingAndCountsNothing) {
    SetLocale("kr");
    const std::string png = test::TempDir::Read(test::TestEngine::SourceFolder() / "tests" / "fixtures" /
                                                "server" / "ads" / "blue.png");
    // The reply is held until Release, which guarantees that the area is gone before the image
    // arrives.
    server.loopback().Reply("/ads/slow.png", {200, png, "image/png", {}, std::chrono::milliseconds(0), true});
    const std::string list = R"(<response>{"rc":"1","ad_list":[{"_id":"7","ad_type":"11","img_url":")" +
                             server.loopback().Url("/ads/slow.png") + R"("}]}</response>)";
    server.Override("GetAdList_V3", ScriptedReply{200, list});
    MakeNavigation();
    MakeAds();
    Screen screen = MakeScreen("ViewMain", {11});
    Push(screen);
    ads->SetAdEnable(true);
    // One held reply proves that the request has reached the server; destroying the area earlier
    // could prevent the request and leave nothing to test.
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; }));
    engine::Object::Destroy(&screen.areas[11]->object());
    world.engine.StepPasses(3);
    server.loopback().Release();
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 0; }));
    // Extra passes give a late image time to come through before the queue is checked, as an
    // immediate look would find it empty either way.
    world.engine.StepPasses(6);
    EXPECT_TRUE(Events().empty()) << "no view without a shown image";
}

}  // namespace
