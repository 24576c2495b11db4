/*
 * Runs the ad manager through whole flows against a scripted phone side and server: quit and start
 * ads, the interstitial, the two ad popups and the banner hooks. A test scripts the answers,
 * builds navigation, ads and a bottom screen, acts through the manager, a hook or simulated input,
 * then reads the popup on top, the recorded events, the finish calls and the opened links. Events
 * read as "0:id" for a view and "1:id" for a click. Passes are stepped after pushes and emitted
 * answers because popups, loads and replies need them to take effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/controller/UiHooksImpl.h"
#include "app/device/DeviceHooksImpl.h"
#include "app/device/ads/AdManager.h"
#include "app/device/ads/AdPopupImage.h"
#include "app/device/ads/PopupQuitAd.h"
#include "app/device/ads/PopupStartAd.h"
#include "platform/engine/ui/Button.h"
#include "tests/app/device/ads/AdManagerFixture.h"
#include "tests/support/UiDriver.h"

using namespace vesko;
using vesko::test::ScriptedReply;

namespace {

class AdManagerFlowTest : public vesko::test::AdManagerFixture {
protected:
    // The locale and the list reply are set before MakeAds, which loads the list while the manager
    // is made; a later reply would come too late. With a_bList false the server answers rc 0,
    // which counts as a refusal and leaves no list unless one is stored. The main screen goes on
    // last, so popups opened afterwards lie over a real view.
    void Start(const std::string& a_strLocale, bool a_bList = true) {
        SetLocale(a_strLocale);
        if (a_bList) {
            ServeFullList();
        } else {
            server.Override("GetAdList_V3", ScriptedReply{200, "<response>{\"rc\":\"0\"}</response>"});
        }
        MakeNavigation();
        MakeAds();
        main = MakeScreen("ViewMain", {});
        Push(main);
    }
    HPopup* Top() { return nav->GetCurPopup(); }
    // "none" stands for a null Top(), so a case can compare plain strings whether or not a popup
    // is open.
    std::string TopName() {
        HPopup* popup = Top();
        return popup ? popup->object().name() : "none";
    }
    // Pushes the popup past the manager's own decision, so the test chooses the parameters. The
    // four passes let it open before the caller looks at it.
    void Open(const std::string& a_strPopup, HParams a_params) {
        nav->PushPopup(a_strPopup, std::move(a_params), true);
        world.engine.StepPasses(4);
    }

    // Kept so that a test can check that the bottom view is current again after something above it
    // closes.
    Screen main;
    // Uses world from the base fixture, which is constructed before this member is initialised.
    test::UiDriver ui{world.engine.te()};
};

// The answer to the end ad alone decides what follows: AD_FINISH closes the app, an error opens
// the house quit popup and records a view of ad 401, AD_SHOW does neither. Requests and events run
// on across the rounds, so requests go 1, 2, 3 and the events stay at "0:401" from the second
// round on.
TEST_F(AdManagerFlowTest, TheQuitFlowAsksForTheEndAdAndFallsBackToTheHouseQuitAd) {
    struct Case {
        const char* name;
        std::string answer;
        int finishes;
        std::string popup;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"finished", R"({"status":"AD_FINISH"})", 1, "none", {}},
        {"error", R"({"isError":"Y"})", 0, "PopupQuitAd", {"0:401"}},
        {"shown", R"({"status":"AD_SHOW","isError":"N"})", 0, "none", {}},
    };
    Start("kr");
    SetValue("EXT_ENDING_AD_RATE", "1");
    int syncs = 0;
    AdManager::SetAdSync([&] { ++syncs; });
    size_t asked = 0;
    std::vector<std::string> events;
    for (const auto& c : cases) {
        // Reset each round because finishes counts this case alone, unlike asked, which is a
        // running total.
        device().finishAppCalls = 0;
        ads->PushQuitAd();
        world.engine.StepPasses(2);
        EXPECT_EQ(side->CountOf("ShowExtEndAd"), ++asked) << c.name << ": rate 1 always asks";
        EXPECT_EQ(TopName(), "none") << c.name << ": waits for the answer";
        side->Emit(phone::NativeEntry::ExtEndAd, c.answer);
        world.engine.StepPasses(4);
        EXPECT_EQ(device().finishAppCalls, c.finishes) << c.name;
        EXPECT_EQ(TopName(), c.popup) << c.name;
        for (const auto& e : c.events) events.push_back(e);
        EXPECT_EQ(Events(), events) << c.name;
        // Only the error case has a popup to inspect. It is popped here because the next round
        // expects "none" on top before its answer arrives.
        if (PopupQuitAd* quit = PopupQuitAd::current()) {
            EXPECT_EQ(quit->Params.GetInt("Type"), 0) << c.name;
            EXPECT_EQ(syncs, 1) << c.name << ": the queued events are sent now";
            nav->PopPopupAll();
            world.engine.StepPasses(4);
        }
    }
    // A later status of the same end ad still closes: the callback is kept.
    device().finishAppCalls = 0;
    side->Emit(phone::NativeEntry::ExtEndAd, R"({"status":"AD_FINISH"})");
    EXPECT_EQ(device().finishAppCalls, 1);
}

// Each case breaks one condition and keeps the other: "us" has a list but the wrong locale, "no
// list" has the right locale but nothing to show. Both must close the app without asking for the
// end ad.
TEST_F(AdManagerFlowTest, TheQuitFlowClosesAtOnceOutsideKoreaOrWithoutAList) {
    struct Case {
        const char* name;
        const char* locale;
        bool list;
    };
    for (const Case& c : {Case{"us", "us", true}, Case{"no list", "kr", false}}) {
        // A successful Start stores its list under this key, so it is rewritten each round;
        // otherwise the "us" round's list would serve the "no list" round as a cache.
        DataManager::SetString("LAST_AD_LIST", "");
        Start(c.locale, c.list);
        device().finishAppCalls = 0;
        ads->PushQuitAd();
        world.engine.StepPasses(2);
        EXPECT_EQ(device().finishAppCalls, 1) << c.name;
        EXPECT_EQ(TopName(), "none") << c.name;
        EXPECT_EQ(side->CountOf("ShowExtEndAd"), 0u) << c.name;
        // Start makes a new navigation and a new manager each round, so the old pair is taken down
        // first.
        nav->PopAll();
        engine::Object::Destroy(&ads->object());
        engine::Object::Destroy(&nav->object());
        world.engine.StepPasses(4);
    }
}

TEST_F(AdManagerFlowTest, TheStartAdShowsOnlyInKoreaAndItsImageRecordsTheClick) {
    Start("kr");
    ads->PushStartAd();
    world.engine.StepPasses(4);
    ASSERT_EQ(TopName(), "PopupStartAd");
    EXPECT_EQ(Events(), std::vector<std::string>{"0:501"});
    PopupStartAd* popup = PopupStartAd::current();
    ASSERT_NE(popup, nullptr);
    // Waits on the sprite instead of a fixed number of passes, as the image comes from the server.
    ASSERT_TRUE(world.StepUntil([&] { return popup->imgAd()->sprite() != nullptr; })) << "the image arrives";
    ASSERT_TRUE(ui.Tap(popup->imgAd()->object()));
    world.engine.StepPasses(2);
    EXPECT_EQ(TopName(), "PopupStartAd") << "the popup stays open behind the browser";
    EXPECT_EQ(Events(), (std::vector<std::string>{"0:501", "1:501"}));
    ASSERT_TRUE(world.StepUntil([&] { return !Opened().empty(); }));
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.com/start"});

    nav->PopPopupAll();
    world.engine.StepPasses(4);
    // The same manager, with the list it already loaded, is asked again, so the locale is the only
    // thing that differs from the first half.
    Locale::ResetForTests();
    SetLocale("us");
    ads->PushStartAd();
    world.engine.StepPasses(4);
    EXPECT_EQ(TopName(), "none");
}

// A request made before the load is remembered and honoured when the ad arrives. It is used up by
// that: after a close the next ad loads by itself but needs a fresh ShowAdmobFad.
TEST_F(AdManagerFlowTest, TheInterstitialAskedEarlyShowsOnceLoadedAndTheNextLoadsAfterAClose) {
    Start("us");
    ads->InitAds("", "fad-unit");
    ASSERT_NE(ads->Interstitial(), nullptr);
    ads->ShowAdmobFad();
    EXPECT_FALSE(ads->Interstitial()->IsShown()) << "asked before it loaded";
    world.engine.StepPasses(2);
    EXPECT_TRUE(ads->Interstitial()->IsShown()) << "shown once loaded, under any locale";
    // Read before the close, so the check measures only the load that the close causes.
    const int loads = phone::AdService::LoadRequests();
    ads->Interstitial()->Close();
    world.engine.StepPasses(2);
    EXPECT_EQ(phone::AdService::LoadRequests(), loads + 1) << "the next one loads at once";
    EXPECT_TRUE(ads->Interstitial()->IsLoaded());
    EXPECT_FALSE(ads->Interstitial()->IsShown()) << "and waits to be asked";
    ads->ShowAdmobFad();
    EXPECT_TRUE(ads->Interstitial()->IsShown());
}

// The second screen makes a leaking key press visible: if navigation also saw it, the view count
// would drop from 2 to 1.
TEST_F(AdManagerFlowTest, OneBackPressClosesTheInterstitialAndLeavesTheScreensBelow) {
    Start("us");
    Screen second = MakeScreen("ViewResult", {});
    Push(second);
    ASSERT_EQ(nav->GetViewCount(), 2);
    ads->InitAds("", "fad-unit");
    ads->ShowAdmobFad();
    world.engine.StepPasses(2);
    ASSERT_TRUE(ads->Interstitial()->IsShown());

    ui.Key(engine::KeyCode::Escape);
    world.engine.StepPasses(4);
    EXPECT_FALSE(ads->Interstitial()->IsShown()) << "the press closed the ad";
    EXPECT_EQ(nav->GetViewCount(), 2) << "and only the ad";
    EXPECT_EQ(nav->GetCurView(), second.scene->view);

    ui.Key(engine::KeyCode::Escape);
    world.engine.StepPasses(4);
    EXPECT_EQ(nav->GetCurView(), main.scene->view) << "the next press is the screen's";
}

TEST_F(AdManagerFlowTest, ThePopupsCloseByTheBackKeyAndKeepTheirButtonsWithoutAnImage) {
    Start("kr");
    for (const char* name : {"PopupStartAd", "PopupQuitAd"}) {
        // The callback captures this counter by reference, so the popup has to be closed before
        // the round ends, as the Escape press below does.
        int taps = 0;
        HParams params;
        params.SetString("IMG_URL", "");
        params.SetCallback("cb", HRunnable::Func([&] { ++taps; }));
        Open(name, std::move(params));
        ASSERT_EQ(TopName(), name);
        HDicObject* script = Top()->object().GetComponent<HDicObject>();
        engine::Image* image = ad_popup::FindAdImage(*script);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->sprite(), nullptr) << name << ": no image";
        ASSERT_TRUE(ui.Tap(image->object())) << name;
        world.engine.StepPasses(2);
        EXPECT_EQ(taps, 1) << name;
        EXPECT_EQ(TopName(), name) << name << ": the tap keeps it open";
        ui.Key(engine::KeyCode::Escape);
        world.engine.StepPasses(4);
        EXPECT_EQ(TopName(), "none") << name;
        EXPECT_EQ(nav->GetCurView(), main.scene->view) << name << ": the key stops at the popup";
    }
}

// Type 1 shows BtnClose alone; type 0 shows the BtnCancel and BtnQuit pair, and a missing Type
// behaves like 0. Each round leaves through the dismissing button that its type offers.
TEST_F(AdManagerFlowTest, TheQuitAdShowsItsButtonsByTypeAndQuitsThroughTheHook) {
    Start("kr");
    struct Case {
        const char* name;
        std::optional<int> type;
        bool pair;
    };
    for (const Case& c :
         {Case{"no type", std::nullopt, true}, Case{"type 0", 0, true}, Case{"type 1", 1, false}}) {
        HParams params;
        if (c.type) params.SetInt("Type", *c.type);
        Open("PopupQuitAd", std::move(params));
        PopupQuitAd* quit = PopupQuitAd::current();
        ASSERT_NE(quit, nullptr) << c.name;
        EXPECT_EQ(quit->Buttons["BtnCancel"]->object().activeSelf(), c.pair) << c.name;
        EXPECT_EQ(quit->Buttons["BtnQuit"]->object().activeSelf(), c.pair) << c.name;
        EXPECT_EQ(quit->Buttons["BtnClose"]->object().activeSelf(), !c.pair) << c.name;
        engine::Button* cancel = quit->Buttons[c.pair ? "BtnCancel" : "BtnClose"];
        ASSERT_TRUE(ui.Tap(cancel->object())) << c.name;
        world.engine.StepPasses(4);
        EXPECT_EQ(TopName(), "none") << c.name;
    }
    Open("PopupQuitAd", HParams{});
    // Reset after the popup opens, so the expected 1 can come only from the BtnQuit tap.
    device().finishAppCalls = 0;
    ASSERT_TRUE(ui.Tap(PopupQuitAd::current()->Buttons["BtnQuit"]->object()));
    EXPECT_EQ(device().finishAppCalls, 1);
}

TEST_F(AdManagerFlowTest, AnImageArrivingAfterThePopupClosedSetsNothing) {
    Start("kr");
    // The final flag holds the reply until Release, so the test and not the timing decides that
    // the image arrives after the close.
    server.loopback().Reply("/ads/slow.png", {200,
                                              test::TempDir::Read(test::TestEngine::SourceFolder() / "tests" /
                                                                  "fixtures" / "server" / "ads" / "red.png"),
                                              "image/png",
                                              {},
                                              std::chrono::milliseconds(0),
                                              true});
    HParams params;
    params.SetString("IMG_URL", server.loopback().Url("/ads/slow.png"));
    Open("PopupStartAd", std::move(params));
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; }));
    // The reference reads as null once the image is destroyed, where a raw pointer would dangle.
    engine::Ref<engine::Image> image(PopupStartAd::current()->imgAd());
    nav->PopPopupAll();
    world.engine.StepPasses(4);
    EXPECT_EQ(image.Get(), nullptr) << "the popup is gone";
    server.loopback().Release();
    // The reply must have left the server before the last passes; otherwise the test could end
    // without a late image ever arriving.
    ASSERT_TRUE(world.StepUntil(
        [&] { return server.loopback().RepliesSent() >= 1 && !server.loopback().HeldCount(); }));
    world.engine.StepPasses(4);
    EXPECT_EQ(TopName(), "none");
}

TEST_F(AdManagerFlowTest, TheViewStackReachesTheBannersThroughTheHooks) {
    Start("kr");
    // Installed once the list is in: the bridge's hooks would ask the scripted side for the locale.
    auto previous = DeviceHooks::Install(std::make_shared<DeviceHooksImpl>());
    ads->InitAds("banner-unit", "");
    ads->ShowAdmobBanner();
    world.engine.StepPasses(2);
    ASSERT_TRUE(ads->IsAdmobBannerOn());
    UiHooksImpl hooks;
    hooks.HideAdmobBanner();
    EXPECT_FALSE(ads->IsAdmobBannerOn());
    EXPECT_EQ(ads->ServiceBanner(), nullptr);
    hooks.HideExtAdBanner();
    EXPECT_EQ(side->CountOf("HideExtAdBanner"), 1u);
    Screen screen = MakeScreen("ViewBanner", {1});
    Push(screen);
    ads->SetAdEnable(true);
    world.engine.StepPasses(2);
    // The ratio is set only after ads were switched on, so the Outside choice must come from the
    // refresh made through the hook.
    AppData::current().appValue.SetChild("DCAMP_BANNER_RATIO", "1");
    hooks.RefreshBanner(false);
    EXPECT_EQ(ads->LastMainChoice(), MainBannerKind::Outside);
    DeviceHooks::Install(previous);
}

}  // namespace
