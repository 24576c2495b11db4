/*
 * Checks that the two hook adapters pass the framework's calls on to the right owner: settings to
 * the store, quitting, locale and pickers to the device hooks, and the offline, init and debug
 * flags to the controller's statics. The adapters are built directly, with no controller running,
 * so each result comes from the forwarding alone. Store and flags are shared by the whole process,
 * which is why the tests that change them reset them before and after.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/core/controller/AppHooksImpl.h"
#include "app/core/controller/AppManager.h"
#include "app/core/controller/UiHooksImpl.h"
#include "app/core/settings/DataManager.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "tests/support/FakeDeviceHooks.h"
#include "tests/support/StartTask.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using vesko::test::ScopedDeviceHooks;
using vesko::test::StartTask;
using vesko::test::TestEngine;

TEST(HooksImplTest, SettingsMembersReachTheStore) {
    DataManager::ResetForTests();
    TestEngine te;
    // Values written through the hooks are read back from the engine's store directly, so a
    // matching mistake in writing and reading cannot hide.
    engine::Settings& store = *te.engine().settings();
    AppHooksImpl app;
    UiHooksImpl ui;
    app.SetString("LAST_AD_LIST", "x", "");
    // A category becomes a prefix with a slash, here Cat/LAUNCH_COUNT, while an empty category
    // leaves the bare name.
    app.SetInt("LAUNCH_COUNT", 4, "Cat");
    app.AddPlayerPrefList("FAILED_CALL_LIST", "a");
    ui.SetBool("AUTO_LOGIN", true, "");
    ui.SetDateTime("REVIEW_URL_MOVE_DATETIME", DateTime(2024, 1, 2, 3, 4, 5), "");
    EXPECT_EQ(store.GetString("LAST_AD_LIST"), "x");
    EXPECT_EQ(store.GetInt("Cat/LAUNCH_COUNT"), 4);
    // The default of 7 differs from the stored 4, so a read that missed the key would be noticed.
    EXPECT_EQ(app.GetInt("LAUNCH_COUNT", 7, "Cat"), 4);
    EXPECT_EQ(app.GetString("LAST_AD_LIST", "", ""), "x");
    EXPECT_FLOAT_EQ(app.GetFloat("NONE", 2.5f, ""), 2.5f);
    // Lists go under their own prefix as a JSON array, so one added entry reads ["a"].
    EXPECT_EQ(store.GetString("PlayerPrefList/FAILED_CALL_LIST"), R"(["a"])");
    EXPECT_EQ(store.GetInt("AUTO_LOGIN"), 1);
    EXPECT_EQ(store.GetString("REVIEW_URL_MOVE_DATETIME"), "2024-01-02 03:04:05");

    engine::Platform::SetOperatingSystemOverride("Windows 10");
    const PlatformFlags flags = ui.Platform();
    EXPECT_TRUE(flags.bIsWindows);
    EXPECT_FALSE(flags.bIsAndroid);
    engine::Platform::ResetOverrides();
    DataManager::ResetForTests();
}

TEST(HooksImplTest, MembersWithoutAnOwnerYetAnswerNeutrally) {
    TestEngine te;
    ScopedDeviceHooks device;
    device.fake().locale = "us";
    AppHooksImpl app;
    UiHooksImpl ui;
    EXPECT_FALSE(app.SelBabyAge());
    // The fake answers at once, so the task is done without a single frame being stepped.
    auto locale = StartTask(app.GetLocaleAsync());
    EXPECT_TRUE(locale->done);
    EXPECT_EQ(locale->value, "us") << "the locale comes from the device side";
    EXPECT_EQ(device.fake().localeRequests, 1);

    EXPECT_FALSE(ui.IsAppManagerHInit());
    // These calls have no result to check; the test passes if they return without an owner to
    // serve them.
    ui.ReportStatistics("P_ViewMain", "VIEW", 1);
    ui.HideAdmobBanner();
    ui.RefreshBanner(true);
    ui.PlayButtonSound(nullptr);  // no sound manager: nothing plays, nothing fails
}

TEST(HooksImplTest, QuittingAndThePhonesPickersGoToTheDeviceHooks) {
    TestEngine te;
    ScopedDeviceHooks device;
    device.fake().pickerAnswer = std::make_pair(true, DateTime(2024, 2, 29, 8, 30, 10));
    UiHooksImpl ui;
    ui.FinishApp();
    EXPECT_EQ(device.fake().finishAppCalls, 1);
    EXPECT_FALSE(te.engine().quitRequested()) << "the device side decides how to quit";
    std::vector<std::pair<bool, DateTime>> got;
    ui.OpenDatePicker(DateTime(2024, 1, 5, 8, 30, 10),
                      [&](bool a_ok, DateTime a_d) { got.emplace_back(a_ok, a_d); });
    ui.OpenTimePicker(DateTime(2024, 1, 6), [&](bool a_ok, DateTime a_d) { got.emplace_back(a_ok, a_d); });
    EXPECT_EQ(device.fake().pickerCalls,
              (std::vector<std::pair<char, DateTime>>{{'D', DateTime(2024, 1, 5, 8, 30, 10)},
                                                      {'T', DateTime(2024, 1, 6)}}));
    // Both callbacks have come by now, without a frame stepped: each picker call gets the answer
    // scripted above.
    EXPECT_EQ(got.size(), 2u);

    NeutralDeviceHooks().FinishApp();
    EXPECT_TRUE(te.engine().quitRequested()) << "without a device layer the engine quits";
}

TEST(HooksImplTest, TheControllersFlagsAreWhatTheFrameworkReads) {
    AppManager::ResetForTests();
    AppHooksImpl app;
    UiHooksImpl ui;
    EXPECT_EQ(&app.Offline(), &AppManager::s_offlineFlags) << "one offline switch for the whole process";
    EXPECT_FALSE(app.Offline().OFFLINE_MODE);
    // Written through the controller and read through the hook, which works because both refer to
    // the same static object.
    AppManager::OFFLINE_MODE = true;
    EXPECT_TRUE(app.Offline().OFFLINE_MODE);
    EXPECT_FALSE(ui.IsAppManagerInit());
    AppManager::Init = true;
    EXPECT_TRUE(ui.IsAppManagerInit());
    EXPECT_FALSE(ui.IsAppDebugMode());
    AppManager::SetAppDebugMode(true);
    EXPECT_TRUE(ui.IsAppDebugMode());
    AppManager::SetAppDebugMode(false);
    AppManager::ResetForTests();
}
