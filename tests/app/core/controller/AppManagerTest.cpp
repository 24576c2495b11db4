// The controller's creation, its start flags and first-run rules, the stop message, the offline start and
// resume.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/AppHooks.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/UiHooks.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupPermission.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Ref.h"
#include "platform/phone/location/Compass.h"
#include "tests/app/core/controller/AppManagerFixture.h"

using namespace vesko;
using vesko::test::AppServer;
using Launch = vesko::test::AppServer::Launch;

namespace {

// Tests that need only the state after the launch data use the helper; those that look at the time
// before it call StartController and step by themselves.
class AppManagerTest : public vesko::test::AppManagerFixture {
protected:
    // Starts the controller and steps until the launch data are taken.
    void StartToLaunchData() {
        StartController();
        // A failed ASSERT_TRUE leaves this helper only and the calling test runs on, so a start
        // that never gets its data shows here first and then in the checks that follow.
        ASSERT_TRUE(StepUntil([] { return AppManager::AppLaunchApiCalled; }));
        // The flag is set before the popups that follow the start are up. The extra passes let
        // them appear, so a caller may look at the top popup at once.
        world.engine.StepPasses(5);
    }
};

// Makes the device report no network while it lives.
struct NoNetwork {
    NoNetwork() {
        engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::NotReachable);
    }
    // Sets a reachable value and does not go back to what held before, so the override stays in
    // force, as online, after the guard has gone.
    ~NoNetwork() {
        engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::ViaLocalAreaNetwork);
    }
};

TEST_F(AppManagerTest, CreationBringsUpTheServicesAndInstallsTheApplicationsHooks) {
    // Stored before the controller exists, because the checks below want the tracing on right
    // after creation, while Init is still false.
    DataManager::SetBool("IsTestMode", true);
    StartController();
    EXPECT_EQ(AppManager::current(), app);
    EXPECT_FALSE(AppManager::Init) << "the start task begins when the engine starts the component";
    EXPECT_NE(HProcManager::current(), nullptr);
    EXPECT_EQ(device().initNativeBridgeCalls, 1);
    EXPECT_TRUE(phone::Compass::Of(engine()).enabled());
    // Addresses are compared, not values: the hooks must hand out the controller's own static
    // flags, since a copy would miss later changes.
    EXPECT_EQ(&AppHooks::Get()->Offline(), &AppManager::s_offlineFlags);
    EXPECT_TRUE(UiHooks::Get()->IsAppDebugMode()) << "the stored test mode switches the tracing on";
    EXPECT_TRUE(DataManager::DEBUG_MODE);
    EXPECT_TRUE(HDicObject::DEBUG_MODE);
    EXPECT_TRUE(HProcManager::DEBUG_MODE);
    // The debug flags are static and outlive the controller, so they are switched off by hand.
    AppManager::SetAppDebugMode(false);

    StopController();
    EXPECT_EQ(AppManager::current(), nullptr);
    EXPECT_EQ(&AppHooks::Get()->Offline(), &world.fake().offline)
        << "destruction puts the previous hooks back";
}

TEST_F(AppManagerTest, ASecondControllerDestroysItselfAndTheFirstStays) {
    StartToLaunchData();
    AppManager* first = app;
    engine::Object* second = engine::Object::Create("AppManager");
    second->AddComponent<AppManager>();
    // The Ref is taken while the object lives and answers null once it is destroyed, where the
    // plain pointer would dangle.
    const engine::Ref<engine::Object> secondRef(second);
    world.engine.StepPasses(3);
    EXPECT_EQ(AppManager::current(), first);
    EXPECT_EQ(secondRef.Get(), nullptr) << "the second object is gone";
    EXPECT_EQ(device().initNativeBridgeCalls, 1);
    EXPECT_EQ(server.Calls("AppLaunch").size(), 1u) << "the second one never starts";
    EXPECT_EQ(&AppHooks::Get()->Offline(), &AppManager::s_offlineFlags) << "the first one's hooks stay";
}

TEST_F(AppManagerTest, OnlyTheControllersOwnObjectOutlivesItsScene) {
    engine().RegisterScene("Next", [](engine::Engine&) {});
    if (!Navigation::current()) InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
    engine::Object* scene = engine::Object::Create("StartScene");
    // Built by hand because this test needs the controller below a scene object.
    engine::Object* own = engine::Object::Create("AppManager", scene);
    const engine::Ref<engine::Object> sceneRef(scene);
    // Adding the component takes the object out of its parent at once, before a frame is stepped.
    // If it stayed below StartScene, the scene change would destroy it too.
    app = own->AddComponent<AppManager>();
    EXPECT_EQ(own->parent(), nullptr);
    engine().LoadScene("Next");
    world.engine.StepPasses(3);
    EXPECT_EQ(sceneRef.Get(), nullptr) << "the start scene went";
    EXPECT_EQ(AppManager::current(), app);
}

TEST_F(AppManagerTest, InitIsSetWhileTheLocaleIsAwaitedAndTheLaunchWaitsForIt) {
    device().holdLocale = true;
    StartController();
    // One frame is enough for the start task to set Init and stop at the held locale.
    world.engine.StepFrame();
    EXPECT_TRUE(AppManager::Init);
    // Twenty passes give the launch call ample chance to go out, so the empty call list means that
    // it is blocked, not merely slow.
    world.engine.StepPasses(20);
    EXPECT_TRUE(server.Calls("AppLaunch").empty());
    device().holdLocale = false;
    EXPECT_TRUE(StepUntil([] { return AppManager::AppLaunchApiCalled; }));
    EXPECT_EQ(server.Calls("AppLaunch").size(), 1u);
}

TEST_F(AppManagerTest, TheFirstRunTakesTheWeightUnitFromTheLocaleOnce) {
    struct Row {
        const char* locale;
        bool pounds;
    };
    // The first two rows differ in case only, so the country code has to match in either case.
    for (const Row& row : {Row{"us", true}, Row{"US", true}, Row{"kr", false}}) {
        SCOPED_TRACE(row.locale);
        Restart();
        // Settings outlive Restart, so the marker and the saved options of the previous row are
        // cleared after it; otherwise only the first row would count as a first run.
        DataManager::SetBool("WEIGHT_UNIT_SET", false);
        DataManager::SetString("AppData.OptionData", "");
        device().locale = row.locale;
        StartToLaunchData();
        EXPECT_TRUE(DataManager::GetBool("WEIGHT_UNIT_SET", false));
        EXPECT_EQ(Stored("AppData.OptionData").find("UnitWeight") != std::string::npos, false)
            << "set in memory only, until the next save";
        // Saving brings out what the start set in memory: "us" now stores "UnitWeight":"1", while
        // "kr" still stores no UnitWeight at all.
        AppData::current().option.SaveData();
        EXPECT_EQ(Stored("AppData.OptionData").find(R"("UnitWeight":"1")") != std::string::npos, row.pounds);
        EXPECT_EQ(Stored("AppData.OptionData").find("UnitWeight") != std::string::npos, row.pounds)
            << "any other locale leaves the unit to follow the locale";
    }
    // The user picks kilograms; a later start in "us" leaves the choice alone.
    AppData::current().option.SetUnitWeight(0);
    // WEIGHT_UNIT_SET is still true from the last row and is left so. If the rule ran again for
    // "us", it would turn the saved 0 back into 1.
    AppData::current().option.SaveData();
    Restart();
    device().locale = "us";
    StartToLaunchData();
    EXPECT_EQ(AppData::current().option.UnitWeight(), 0);
}

TEST_F(AppManagerTest, IsFirstLaunchHoldsForTheWholeFirstProcessOnly) {
    EXPECT_TRUE(AppManager::IsFirstLaunch());
    // The first call also stores -1, which is what makes the next process answer false. The
    // default of 0 here tells that mark from a missing value.
    EXPECT_EQ(DataManager::GetInt("IsFirstLaunch", 0), -1);
    EXPECT_TRUE(AppManager::IsFirstLaunch()) << "later reads give the first answer";
    Restart();
    EXPECT_FALSE(AppManager::IsFirstLaunch());
    EXPECT_FALSE(AppManager::IsFirstLaunch());
}

TEST_F(AppManagerTest, AStopMessageOnlineShowsItsAlertAndThenClosesTheApplication) {
    server.ScriptLaunch(Launch::ErrMsg);
    StartController();
    // rfind with position 0 can match only at the start of the name, so this is a prefix test.
    ASSERT_TRUE(StepUntil([] { return TopPopupName().rfind("PopupAlert", 0) == 0; }));
    EXPECT_EQ(TopPopupMessage(), AppServer::kStopMessage);
    EXPECT_EQ(TopPopup()->Params.GetString("PosBtnText").value_or(""), Language::GetString("BTN_OK"));
    EXPECT_EQ(device().finishAppCalls, 0) << "not before the answer";
    TopPopup()->GetComponent<PopupAlert>()->OnBtnOK();
    world.engine.StepPasses(5);
    EXPECT_EQ(device().finishAppCalls, 1);
    // The stop message ends the start before the launch data are taken, so the flag stays false
    // even after the alert is answered.
    EXPECT_FALSE(AppManager::AppLaunchApiCalled);
    EXPECT_EQ(Stored(kLatestKey), "") << "nothing further happens";
}

TEST_F(AppManagerTest, OfflineAtStartTheInitRunsAtOnceWithoutCallingTheServer) {
    struct Row {
        const char* what;
        const char* stored;
        const char* distance;
    };
    const Row rows[] = {
        {"with a cached reply", kCachedReply, kCachedDistance},
        {"with nothing cached", "", ""},
        {"with a stored reply that no longer carries launch data", "<respo", ""},
    };
    // Declared outside the loop so that every row, its restart included, runs without a network.
    NoNetwork offline;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        DataManager::SetString(kLatestKey, row.stored);
        StartToLaunchData();
        // StartToLaunchData returns soon after the flag is set, so a time below the fallback limit
        // shows that the init did not wait for it.
        EXPECT_LT(Elapsed(), AppManager::kCacheFallbackSeconds) << "no fallback is awaited";
        EXPECT_TRUE(server.Calls("AppLaunch").empty());
        EXPECT_EQ(AppValueOf("MASK_MAP_DISTANCE"), row.distance);
        EXPECT_EQ(AppData::current().appValue.SyncMinutes, 1) << "the timings keep their defaults";
        // An offline start neither rewrites nor clears the stored reply, even one it cannot use;
        // replacing that is left to an online start, as the next test shows.
        EXPECT_EQ(Stored(kLatestKey), row.stored);
    }
}

TEST_F(AppManagerTest, AStoredReplyWithoutLaunchDataIsReplacedByTheNextReplyWithThem) {
    DataManager::SetString(kLatestKey, "<respo");
    server.ScriptLaunch(Launch::Normal);
    StartToLaunchData();
    EXPECT_EQ(Stored(kLatestKey), AppServer::LaunchBody(Launch::Normal));
    EXPECT_EQ(AppValueOf("MASK_MAP_DISTANCE"), kLiveDistance);
}

TEST_F(AppManagerTest, TheInitRunsOncePerProcessWhateverComesLater) {
    DataManager::SetString(kLatestKey, kCachedReply);
    server.ScriptLaunch(Launch::Late);
    StartController();
    ASSERT_TRUE(StepUntil([&] { return !server.Calls("AppLaunch").empty(); }));
    // The reply has to be held at the server before time moves on, otherwise it could arrive first
    // and the init would not come from the cache.
    ASSERT_TRUE(server.loopback().WaitForHeld(1));
    // By this time the init has run from the cached reply, while the live one is still held back.
    StepVirtualTo(1.5);
    ASSERT_TRUE(AppManager::AppLaunchApiCalled);
    world.engine.StepPasses(5);
    ASSERT_EQ(TopPopupName(), "PopupPermission");
    server.loopback().Release();
    // The late reply still updates the values in memory, from the cached distance to the live one.
    // The checks below show what it leaves alone: the popup count and the stored reply.
    ASSERT_TRUE(StepUntil([] { return AppValueOf("MASK_MAP_DISTANCE") == kLiveDistance; }));
    world.engine.StepPasses(5);
    EXPECT_EQ(Navigation::current()->GetPopupCount(), 1) << "the late reply pushes no second popup";
    EXPECT_EQ(Stored(kLatestKey), kCachedReply);
}

TEST_F(AppManagerTest, TheAnsweredPermissionPopupIsNotShownAgain) {
    server.ScriptLaunch(Launch::Normal);
    StartToLaunchData();
    ASSERT_EQ(TopPopupName(), "PopupPermission");
    // Showing the popup does not mark it as answered; the mark comes with its closing, so a
    // process that ends in between would show it again.
    EXPECT_FALSE(DataManager::GetBool("PERMISSION_POPUP", false));
    TopPopup()->GetComponent<PopupPermission>()->OnBtnClose();
    world.engine.StepPasses(5);
    EXPECT_TRUE(DataManager::GetBool("PERMISSION_POPUP", false));

    Restart();
    permissions().Reset();
    // With the camera permission missing, the popup can stay away only because of the stored
    // answer, not because there is nothing left to ask for.
    permissions().SetGranted("android.permission.CAMERA", false);
    StartToLaunchData();
    StepVirtual(2);
    EXPECT_EQ(Navigation::current()->GetPopupCount(), 0);
    EXPECT_TRUE(permissions().Requests().empty()) << "no permission request at start";
}

TEST_F(AppManagerTest, WhatTheStartShowsWaitsForTheViewStack) {
    struct Row {
        const char* what;
        bool offline;
        const char* popup;
    };
    const Row rows[] = {
        {"an empty reply before the view stack exists (no server address)", false, "PopupAlert"},
        {"the offline start's init", true, "PopupPermission"},
    };
    config.reset();
    // With an empty API_URL the online row gets its empty reply while there is still no view stack
    // to show an alert on.
    config.emplace(server, std::map<std::string, std::string>{{"API_URL", ""}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        engine::Platform::SetInternetReachabilityOverride(
            row.offline ? engine::NetworkReachability::NotReachable
                        : engine::NetworkReachability::ViaLocalAreaNetwork);
        // Created directly, so that the test alone decides when Navigation appears.
        app = engine::Object::Create("AppManager")->AddComponent<AppManager>();
        world.engine.StepPasses(10);
        EXPECT_EQ(Navigation::current(), nullptr);
        // Both rows must hold here: neither the alert nor the offline init may go ahead without a
        // view stack to push to.
        EXPECT_FALSE(AppManager::AppLaunchApiCalled);
        InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepPasses(5);
        EXPECT_EQ(TopPopupName().rfind(row.popup, 0), 0u) << TopPopupName();
        // Only the offline row takes launch data; the empty reply ends in its alert and leaves the
        // flag false.
        EXPECT_EQ(AppManager::AppLaunchApiCalled, row.offline);
    }
    // The override is global to the process, so it is put back for whatever runs next.
    engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::ViaLocalAreaNetwork);
}

TEST_F(AppManagerTest, ResumeClearsOfflineModeOnlyWhenReachableAndNoMaintenance) {
    struct Row {
        const char* what;
        bool reachable;
        bool checkingServer;
        bool offlineAfter;
    };
    const Row rows[] = {
        {"reachable", true, false, false},
        {"reachable, server in maintenance", true, true, true},
        {"not reachable", false, false, true},
    };
    StartToLaunchData();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine::Platform::SetInternetReachabilityOverride(
            row.reachable ? engine::NetworkReachability::ViaLocalAreaNetwork
                          : engine::NetworkReachability::NotReachable);
        // One controller serves all rows, so each row sets the maintenance flag, the offline mode
        // and the loading popup anew; the resume of the row before may have cleared them.
        app->CheckingServer = row.checkingServer;
        AppManager::OFFLINE_MODE = true;
        Navigation::current()->ShowPopupLoading("wait");
        world.engine.StepFrame();
        engine().SendApplicationPause(true);
        EXPECT_TRUE(AppManager::OFFLINE_MODE) << "a pause changes nothing";
        engine().SendApplicationPause(false);
        EXPECT_EQ(bool(AppManager::OFFLINE_MODE), row.offlineAfter);
        // The loading popup goes on each resume, also in the rows that stay offline.
        EXPECT_FALSE(Navigation::current()->IsShowPopupLoading());
    }
    engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::ViaLocalAreaNetwork);
}

TEST_F(AppManagerTest, MaintenanceWithACacheKeepsOfflineModeAcrossResumes) {
    DataManager::SetString(kLatestKey, kCachedReply);
    server.ScriptLaunch(Launch::Maintenance);
    StartController();
    // The maintenance reply sets CheckingServer, and that flag is what keeps the resumes below
    // from clearing the offline mode although the network is reachable.
    ASSERT_TRUE(StepUntil([&] { return app->CheckingServer; }));
    StepVirtual(1.5);
    // Repeated, so that a resume which quietly dropped the maintenance state would be caught by
    // the one after it.
    for (int i = 0; i < 3; ++i) {
        engine().SendApplicationPause(true);
        engine().SendApplicationPause(false);
        world.engine.StepFrame();
    }
    EXPECT_TRUE(AppManager::OFFLINE_MODE);
    EXPECT_TRUE(AppManager::AppLaunchApiCalled);
}

}  // namespace
