/*
 * Checks how Config builds its key table from a resource: common keys, overlaid by the section of
 * the active mode, then looked up as text or as nodes. Each test puts a resource folder in place
 * first and then calls Config::Init(), which replaces whatever an earlier test had loaded. The
 * last test guards the packaged configuration itself, so it also fails when a key is removed from
 * the resource.
 */
#include <gtest/gtest.h>

#include "framework/core/text/Config.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::test::FixtureFolder;
using vesko::test::ScopedFixtureTexts;

TEST(ConfigTest, TheModeSectionReplacesCommonKeysWhole) {
    ScopedFixtureTexts texts(FixtureFolder("config_overlay"));
    Config::Init();
    EXPECT_EQ(Config::GetString("API_URL"), "http://127.0.0.1:1/normal");
    EXPECT_EQ(Config::GetString("API_VER"), "1")
        << "numbers read as their text; MODE_DEV is not this build's";
    EXPECT_EQ(Config::GetString("DEBUG_FLAG"), "True");
    const auto shared = Config::GetNode("SHARED_OBJECT");
    ASSERT_TRUE(shared);
    // Both sections define this object, and the mode's version wins as a unit, so a key found only
    // in the common one is gone.
    EXPECT_EQ((*shared)["both"].Value(), "mode");
    EXPECT_FALSE(shared->ContainsKey("onlyCommon")) << "no merging below the top level";
    EXPECT_EQ(Config::GetString("SHARED_OBJECT"), "") << "objects have no text";
    const auto list = Config::GetNode("LIST");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(Config::GetNode("API_URL").get(), Config::GetNode("API_URL").get())
        << "the configuration's own node";
    EXPECT_FALSE(Config::GetNode("REPLACE_VIEWS"));
    EXPECT_EQ(Config::GetString("MISSING"), "");
    EXPECT_EQ(Config::APP_MODE_PREFIX(), "");
    EXPECT_STREQ(Config::AppModeName(Config::AppMode::MODE_HOSPITAL_PC_DEV), "MODE_HOSPITAL_PC_DEV");
}

TEST(ConfigTest, AMissingOrBrokenResourceGivesAnEmptyConfiguration) {
    for (const char* folder : {"config_broken", "storage"}) {
        ScopedFixtureTexts texts(FixtureFolder(folder));
        // Init() has to empty the table even when it finds nothing usable; values from an earlier
        // test would otherwise still answer here.
        Config::Init();
        EXPECT_EQ(Config::GetString("API_URL"), "") << folder;
        EXPECT_FALSE(Config::GetNode("COMMON")) << folder;
    }
}

TEST(ConfigTest, ThePackagedConfigurationHoldsEveryKeyAndNoOutsideHost) {
    ScopedFixtureTexts texts(vesko::test::TestEngine::SourceFolder() / "resources");
    Config::Init();
    for (const char* key :
         {"API_URL", "API_VER", "APP_VER", "APP_VER_IOS", "API_NODE_URL", "FILE_API_URL", "DIAGNOSIS_URL",
          "ENCRYPT_SECRET_KEY", "APP_PKG_NAME", "URL_GOOGLE_PLAY", "URL_APP_STORE", "URL_KDCL"}) {
        // Presence is checked on the node because GetString() answers "" for a missing key as well
        // as for an object.
        ASSERT_TRUE(Config::GetNode(key)) << key;
        const std::string value = Config::GetString(key);
        // Only values that hold an address are checked, so version numbers and package names pass.
        // rfind() with position 0 can match only at the start, which makes it a prefix test.
        if (value.find("://") != std::string::npos) {
            EXPECT_EQ(value.rfind("http://127.0.0.1:", 0), 0u)
                << key << " must point at the loopback: " << value;
        }
    }
    for (const char* key : {"REPLACE_VIEWS", "LOAD_JSON_DATA", "REPLACE_LANGUAGE_STRINGS"})
        EXPECT_TRUE(Config::GetNode(key)) << key;
    const auto replace = Config::GetNode("REPLACE_LANGUAGE_STRINGS");
    for (const char* section : {"IF_AGE_OVER_12", "IF_AGE_UNDER_12"}) {
        // Asserted and not merely expected, since the next two lines dereference this child.
        ASSERT_TRUE(replace->FindChild(section)) << section;
        EXPECT_TRUE(replace->FindChild(section)->FindChild("STRINGS")) << section;
        EXPECT_TRUE(replace->FindChild(section)->FindChild("FOOTER")) << section;
    }
    // Without the slash the appended path would run into the last part of the address.
    EXPECT_EQ(Config::GetNode("API_NODE_URL")->Value().back(), '/') << "\"app/launch\" is appended to it";
}
