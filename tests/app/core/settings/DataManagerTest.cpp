/*
 * Exercises the static settings store DataManager against the engine's own settings object, so
 * that a value written through one side can be checked through the other. The fixture resets the
 * static state before and after each test and puts in application hooks, device hooks and fixed
 * platform texts, some of which reappear in the expected device JSON. Tests that wait for queued
 * work or a task advance the engine by hand with StepPasses or StepFrame. The sound test stands
 * outside the fixture because it has to begin without an engine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/controller/AppHooksImpl.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/phone/DeviceInfo.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/FakeDeviceHooks.h"
#include "tests/support/StartTask.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;
using vesko::test::DispatcherEngine;
using vesko::test::ScopedDeviceHooks;
using vesko::test::StartTask;

namespace {

// A dispatcher engine with its stored settings, the application's settings hooks installed, a fake device
// side and fixed device texts; every static of the store starts anew.
class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataManager::ResetForTests();
        Language::ResetForTests();
        Config::Init();
        // Install hands back the hooks it replaces; they are kept so that TearDown can restore
        // them for whatever test runs next in the process.
        m_previous = AppHooks::Install(std::make_shared<AppHooksImpl>());
        engine::Platform::SetOperatingSystemOverride("Linux 6.1.0 x86_64");
        phone::DeviceInfo::SetDeviceModelOverride("Desk 7");
        phone::DeviceInfo::SetDeviceNameOverride("kitchen");
    }
    void TearDown() override {
        AppHooks::Install(m_previous);
        engine::Platform::ResetOverrides();
        phone::DeviceInfo::ResetOverrides();
        DataManager::ResetForTests();
        Language::ResetForTests();
        // The test without a key text loads an overlay configuration. Its scoped texts are gone
        // once the test body ends, so this second Init no longer reads them.
        Config::Init();
    }
    // Goes round DataManager to the raw entries, which lets a test see the full key and the exact
    // stored text.
    engine::Settings& store() { return *de.te().engine().settings(); }

    // Members are built before SetUp and destroyed after TearDown, so the engine is alive during
    // both rounds of resets.
    DispatcherEngine de;
    ScopedDeviceHooks device;
    std::shared_ptr<AppHooks> m_previous;
};

}  // namespace

TEST_F(DataManagerTest, ValuesLiveUnderTheFullKeyOfTheirCategory) {
    DataManager::SetString("LAST_AD_LIST", "[1,2]");
    // The same name with a category is a separate entry, "Ads/LAST_AD_LIST", so this write must
    // not replace the "[1,2]" stored just before.
    DataManager::SetString("LAST_AD_LIST", "cat value", "Ads");
    DataManager::SetInt("LAUNCH_COUNT", 3);
    DataManager::SetFloat("LAST_LOCATION_LAT", 37.5f);
    EXPECT_EQ(store().GetString("LAST_AD_LIST"), "[1,2]");
    EXPECT_EQ(store().GetString("Ads/LAST_AD_LIST"), "cat value");
    EXPECT_EQ(DataManager::GetString("LAST_AD_LIST", "", "Ads"), "cat value");
    EXPECT_EQ(DataManager::GetInt("LAUNCH_COUNT"), 3);
    EXPECT_FLOAT_EQ(DataManager::GetFloat("LAST_LOCATION_LAT"), 37.5f);
    EXPECT_EQ(DataManager::GetString("MISSING", "dflt"), "dflt");
    EXPECT_EQ(DataManager::GetInt("MISSING", 9), 9);
    EXPECT_FLOAT_EQ(DataManager::GetFloat("MISSING", 1.5f), 1.5f);
}

TEST_F(DataManagerTest, FlagsReadMinusOneAsAbsent) {
    struct Case {
        const char* name;
        // No value means that the case writes nothing after the delete, which is how a missing key
        // is produced.
        std::optional<int32_t> stored;
        bool readFalseDefault;
        bool readTrueDefault;
    };
    // GetBool uses -1 as its mark for absent, so a stored -1 gives the caller's default just as a
    // missing key does. 0 is false and other values are true whatever the default: 7 reads as true
    // even when the default is false.
    const Case cases[] = {
        {"absent", std::nullopt, false, true},
        {"-1 written with SetInt", -1, false, true},
        {"0", 0, false, false},
        {"1", 1, true, true},
        {"7", 7, true, true},
    };
    for (const Case& c : cases) {
        // The key would otherwise carry over from the case before; "absent" relies on this delete,
        // since it writes nothing itself.
        store().DeleteKey("FLAG");
        if (c.stored) DataManager::SetInt("FLAG", *c.stored);
        EXPECT_EQ(DataManager::GetBool("FLAG", false), c.readFalseDefault) << c.name;
        EXPECT_EQ(DataManager::GetBool("FLAG", true), c.readTrueDefault) << c.name;
    }
    DataManager::SetBool("FLAG", true);
    // The default of -5 is a value SetBool does not write, so reading 1 here and 0 below proves
    // that an integer was really stored.
    EXPECT_EQ(DataManager::GetInt("FLAG", -5), 1);
    DataManager::SetBool("FLAG", false);
    EXPECT_EQ(DataManager::GetInt("FLAG", -5), 0);

    // Opened after the table above, so the single error counted below belongs to the text stored
    // under the flag's key.
    LogCapture log;
    DataManager::SetString("FLAG", "yes");
    EXPECT_TRUE(DataManager::GetBool("FLAG", true)) << "a text under a flag's key reads as the default";
    EXPECT_EQ(log.Count(LogLevel::Error, "FLAG"), 1);
    EXPECT_EQ(store().GetString("FLAG"), "yes") << "and is left as it is";
}

TEST_F(DataManagerTest, DateTimesReadTheDefaultForEmptyUnreadableAndMinimumTexts) {
    const DateTime fallback(2020, 5, 1, 8, 0, 0);
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        DateTime expected;
    };
    // The minimum date is written in the normal format and still counts as no date, so it gives
    // the fallback like an empty text. The valid row differs from the fallback in every field, so
    // a partly parsed date would show.
    const Case cases[] = {
        {"absent", std::nullopt, fallback},
        {"empty", "", fallback},
        {"unreadable", "next tuesday", fallback},
        {"the minimum", HString::ToDateTimeToA(DateTime::MinValue()), fallback},
        {"valid", "2024-02-29 23:05:09", DateTime(2024, 2, 29, 23, 5, 9)},
    };
    for (const Case& c : cases) {
        store().DeleteKey("REVIEW_URL_MOVE_DATETIME");
        if (c.stored) DataManager::SetString("REVIEW_URL_MOVE_DATETIME", *c.stored);
        EXPECT_EQ(DataManager::GetDateTime("REVIEW_URL_MOVE_DATETIME", fallback), c.expected) << c.name;
    }
    // Stored as text with zero-padded fields: hour 3, minute 4 and second 5 become "03:04:05".
    DataManager::SetDateTime("LOCATION_POPUP_LOG_3", DateTime(2023, 1, 2, 3, 4, 5));
    EXPECT_EQ(store().GetString("LOCATION_POPUP_LOG_3"), "2023-01-02 03:04:05");
}

TEST_F(DataManagerTest, EncryptedTextsRoundTripAndNeverShowTheirKeyOrValue) {
    LogCapture log;
    DataManager::SetEncryptedString("LAST_LOGIN_PW", "비밀번호 123!");
    const std::string stored = store().GetString("LAST_LOGIN_PW");
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("123"), std::string::npos) << "stored as cipher text";
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "비밀번호 123!");
    // Encrypting the same text again with the same key must give the identical result, so the
    // cipher text depends on nothing but those two inputs. A random part added to each encryption
    // would break this check.
    EXPECT_EQ(stored, HString::EncryptAES256("비밀번호 123!", Config::GetString("ENCRYPT_SECRET_KEY")))
        << "keyed with the configuration's key text";

    DataManager::SetString("LAST_LOGIN_ID", "mina@example.com");
    // A failed decryption does not reach the caller as an exception. It gives an empty text, the
    // same answer as for a key that was never stored, so the log entry is what tells the two
    // apart.
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "") << "plain text under an encrypted key";
    EXPECT_GE(log.Count(LogLevel::Exception, "DecryptAES256"), 1);
    EXPECT_EQ(store().GetString("LAST_LOGIN_ID"), "mina@example.com") << "left as it is";
    EXPECT_EQ(DataManager::GetDecryptedString("NEVER_STORED"), "");

    // The capture was opened before the first encryption, so this loop searches the lines of the
    // successful round trip as well as those of the failed decryption.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.message.find(Config::GetString("ENCRYPT_SECRET_KEY")), std::string::npos)
            << line.message;
        EXPECT_EQ(line.message.find("비밀번호"), std::string::npos) << line.message;
    }
}

TEST_F(DataManagerTest, WithoutAnyKeyTextNothingIsStored) {
    // The overlay configuration has no "ENCRYPT_SECRET_KEY", and test builds set no fallback.
    test::ScopedFixtureTexts texts(test::FixtureFolder("config_overlay"));
    // Init has to run after the overlay texts are in place, or the key loaded in SetUp would still
    // be used. The assertion below stops the test if that precondition does not hold.
    Config::Init();
    ASSERT_EQ(Config::GetString("ENCRYPT_SECRET_KEY"), "");
    LogCapture log;
    DataManager::SetEncryptedString("LAST_LOGIN_PW", "secret");
    // With an empty key text the write is refused as a whole: one error is logged and no entry
    // appears, neither in plain nor in encrypted form.
    EXPECT_FALSE(store().HasKey("LAST_LOGIN_PW"));
    EXPECT_EQ(log.Count(LogLevel::Error, "SetEncryptedString"), 1);
    // Planted directly in the store, since SetEncryptedString would write nothing here and the
    // read would then only meet a missing key.
    store().SetString("LAST_LOGIN_PW", "c29tZXRoaW5nIGVsc2U=");
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "");
    for (const auto& line : log.Lines()) EXPECT_EQ(line.message.find("secret"), std::string::npos);
}

TEST_F(DataManagerTest, JsonListsGrowInTheirCategoryAndDeleteKeyLeavesThem) {
    // The first add creates the array under "PlayerPrefList/" plus the key. Later adds append to
    // it, so the order of the calls is kept.
    DataManager::AddPlayerPrefList("FAILED_CALL_LIST", "a");
    EXPECT_EQ(store().GetString("PlayerPrefList/FAILED_CALL_LIST"), R"(["a"])");
    DataManager::AddPlayerPrefList("FAILED_CALL_LIST", "b");
    EXPECT_EQ(store().GetString("PlayerPrefList/FAILED_CALL_LIST"), R"(["a","b"])");
    // The quotes inside the text must be escaped on the way in, so that an entry containing JSON
    // of its own stays one string element of the array.
    DataManager::AddPlayerPrefList("FAILED_CALL_LIST", "http://h/api`{\"f\":\"x\"}");
    EXPECT_EQ(store().GetString("PlayerPrefList/FAILED_CALL_LIST"),
              R"(["a","b","http://h/api`{\"f\":\"x\"}"])");

    DataManager::SetString("FAILED_CALL_LIST", "bare");
    DataManager::DeleteKey("FAILED_CALL_LIST");
    EXPECT_FALSE(store().HasKey("FAILED_CALL_LIST"));
    EXPECT_TRUE(store().HasKey("PlayerPrefList/FAILED_CALL_LIST")) << "the category form stays";

    LogCapture log;
    // A stored value that is not JSON is left alone: the add logs one error and "c" is not stored,
    // rather than a new list replacing the old text.
    store().SetString("PlayerPrefList/BROKEN", "not json");
    DataManager::AddPlayerPrefList("BROKEN", "c");
    EXPECT_EQ(store().GetString("PlayerPrefList/BROKEN"), "not json");
    EXPECT_EQ(log.Count(LogLevel::Error, "BROKEN"), 1);
}

TEST_F(DataManagerTest, ThePushSwitchWritesAndRefreshesTopicsOnlyWhenItChanges) {
    device.fake().pushComponent = true;
    DataManager::SetPushYn(true);
    // Gives a queued refresh the chance to run, so the empty call list below means that none was
    // queued.
    de.StepPasses(2);
    EXPECT_FALSE(store().HasKey("PUSH_YN")) << "a fresh install is already on";
    EXPECT_TRUE(device.fake().initTopicCalls.empty());

    DataManager::SetPushYn(false);
    // The default of -1 differs from both switch values, so 0 can only come from a stored entry.
    EXPECT_EQ(store().GetInt("PUSH_YN", -1), 0);
    EXPECT_FALSE(DataManager::GetPushYn());
    EXPECT_TRUE(device.fake().initTopicCalls.empty()) << "queued, not run in the call";
    de.StepPasses(1);
    // The switch asks for the refresh with true, whereas the device info path further down asks
    // with false.
    EXPECT_EQ(device.fake().initTopicCalls, std::vector<bool>{true});

    device.fake().pushComponent = false;
    DataManager::SetPushYn(true);
    de.StepPasses(2);
    EXPECT_TRUE(DataManager::GetPushYn());
    // The one call counted here is the earlier one; switching back on changed the setting without
    // adding a second.
    EXPECT_EQ(device.fake().initTopicCalls.size(), 1u) << "no push component, no refresh";
}

TEST_F(DataManagerTest, DeviceInfoListsTheDeviceInTheServersOrder) {
    // The platform type is worked out when the instance is created, and "Type":"10" in the
    // expected text depends on it.
    DataManager::shared();
    DataManager::SetDeviceNo(42);
    DataManager::SetPushToken("tok-1");
    const std::string os = engine::Platform::OperatingSystem();
    // The result is compared as one whole text, so the order of the fields matters as well as
    // their values. The number 42 appears as quoted text, and PushYn is "Y" although no test step
    // set it.
    const std::string common = R"({"DeviceNo":"42","Type":"10","AppVer":")" + Config::GetString("APP_VER") +
                               R"(","Country":"kr","Language":")" + Language::GetString("LANGUAGE_CODE") +
                               R"(","DeviceModel":"Desk 7","DeviceName":"kitchen","OperatingSystem":")" + os +
                               R"(","PushYn":"Y","PushToken":"tok-1")";
    struct Case {
        const char* name;
        bool pushComponent;
        std::optional<std::vector<std::string>> topics;
        std::string tail;
        size_t initCalls;
    };
    // Without a push component the PushTopic field is left out altogether. With one but no topics,
    // a single refresh is tried and the field is then written empty; topics already known are
    // joined with commas and need no refresh.
    const Case cases[] = {
        {"no push component", false, std::nullopt, "}", 0},
        {"topics still missing, none after the refresh", true, std::nullopt, R"(,"PushTopic":""})", 1},
        {"two topics", true, std::vector<std::string>{"notice_kr", "event_kr"},
         R"(,"PushTopic":"notice_kr,event_kr"})", 0},
    };
    for (const Case& c : cases) {
        device.fake().pushComponent = c.pushComponent;
        device.fake().topics = c.topics;
        device.fake().initTopicCalls.clear();
        auto info = StartTask(DataManager::GetDeviceInfoAsync());
        // Bounded to five frames, so a task that never completes fails the assertion below instead
        // of hanging the run.
        for (int i = 0; i < 5 && !info->done; ++i) de.StepFrame();
        ASSERT_TRUE(info->done) << c.name;
        EXPECT_EQ(info->value, common + c.tail) << c.name;
        EXPECT_EQ(device.fake().initTopicCalls.size(), c.initCalls) << c.name;
        if (c.initCalls) {
            EXPECT_EQ(device.fake().initTopicCalls.front(), false) << c.name;
        }
    }

    device.fake().holdLocale = true;
    auto waiting = StartTask(DataManager::GetDeviceInfoAsync());
    de.StepFrame();
    EXPECT_FALSE(waiting->done) << "completes only once the locale is known";
    device.fake().holdLocale = false;
    de.StepFrame();
    EXPECT_TRUE(waiting->done);
}

TEST_F(DataManagerTest, ThePlatformTypeFollowsTheSystemAndTheLanguage) {
    struct Case {
        const char* os;
        int32_t languageType;
        int32_t type;
        bool android;
        bool windows;
    };
    // Only the Linux rows depend on the language: type 10 for language 0 and 1010 for language 1.
    // Windows gives 30 for both, and "WINDOWS NT" shows that the system name is matched regardless
    // of case.
    const Case cases[] = {
        {"Linux 6.1.0 x86_64", 0, 10, true, false},
        {"Linux 6.1.0 x86_64", 1, 1010, true, false},
        {"Microsoft Windows 11", 1, 30, false, true},
        {"WINDOWS NT", 0, 30, false, true},
    };
    for (const Case& c : cases) {
        // The type is computed once per instance, so each case must reset first and set the system
        // and the language before shared() is called.
        DataManager::ResetForTests();
        engine::Platform::SetOperatingSystemOverride(c.os);
        Language::SetLANGUAGE_TYPE(c.languageType);
        DataManager::shared();
        EXPECT_EQ(DataManager::nSystemType(), c.type) << c.os << " " << c.languageType;
        EXPECT_EQ(DataManager::bIsAndroid(), c.android) << c.os;
        EXPECT_EQ(DataManager::bIsWindows(), c.windows) << c.os;
        EXPECT_FALSE(DataManager::bIsIOS());
        EXPECT_FALSE(DataManager::bIsWebPlayer());
        EXPECT_EQ(DataManager::GetAppVer(), Config::GetString("APP_VER")) << "only iOS reads its own version";
    }
    Language::SetLANGUAGE_TYPE(0);
    DataManager::shared();
    EXPECT_EQ(DataManager::nSystemType(), 30) << "set once; a later language change does not recompute it";
}

TEST(DataManagerSoundTest, AMissingButtonSoundIsLookedForAgain) {
    DataManager::ResetForTests();
    {
        LogCapture log;
        // The failed lookup must not be remembered. If the null were kept, the call after the
        // engine starts would still return it.
        EXPECT_EQ(DataManager::GetDefaultButtonSound(), nullptr) << "no engine, no resources";
    }
    test::TestEngine te;
    const auto clip = DataManager::GetDefaultButtonSound();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(DataManager::GetDefaultButtonSound(), clip) << "kept once loaded";
    // Drops the kept clip while the engine is still alive, because te is destroyed only at the end
    // of this scope.
    DataManager::ResetForTests();
}
