/*
 * Checks how AppValue compares versions, decides on updates and takes over the values of a launch
 * reply. A reply is XML whose AppValues members replace the previous ones, and some of them are
 * also copied into typed fields that the update tests then compare with the running version.
 * Timings follow a different rule from the rest: an unusable or absent one leaves the last good
 * value.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/model/AppValue.h"
#include "platform/engine/Platform.h"
#include "tests/app/core/model/AppDataFixture.h"

using namespace vesko;

namespace {

class AppValueTest : public test::AppDataFixture {};

// Wraps the values in the envelope of a successful reply.
std::string Reply(const std::string& a_strValues) {
    return "<response><Result>OK</Result><AppValues>" + a_strValues + "</AppValues></response>";
}

}  // namespace

TEST_F(AppValueTest, VersionComparison) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Parts compare as numbers, so 1.10.0 is above 1.9.9, and "x" counts as 0. A result of 0 does
    // not mean equal texts: versions with too few parts and an empty one give it too, and a fourth
    // part is ignored.
    const Case cases[] = {
        {"1.2.10", "1.2.9", 1}, {"1.2", "1.2.9", 0},     {"1.2.9", "1.2", 0},    {"1.10.0", "1.9.9", 1},
        {"1.x.1", "1.0.0", 1},  {"1.x.0", "1.0.0", 0},   {"1.2.9", "1.3.0", -1}, {"1.3.0", "1.3.0", 0},
        {"2.0.0", "1.9.9", 1},  {"1.2.9.1", "1.2.9", 0}, {"", "1.2.9", 0},       {"1..2", "1.0.2", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppValue::CompareVersions(c.a, c.b), c.sign) << c.a << " against " << c.b;
}

TEST_F(AppValueTest, VersionTestsAgainstTheRunningVersion) {
    ASSERT_EQ(AppValue::AppCurVer(), "0.1.0") << "the packaged configuration's version";
    struct Case {
        const char* latest;
        const char* force;
        bool newer;
        bool forced;
    };
    // A two-part "0.2" triggers nothing, although its second part is above that of 0.1.0.
    const Case cases[] = {
        {"0.1.1", "0.2.0", true, true}, {"0.1.0", "0.1.0", false, false}, {"0.0.9", "0.0.1", false, false},
        {"", "", false, false},         {"0.2", "0.2", false, false},
    };
    for (const auto& c : cases) {
        AppValue values;
        values.AppLatestVer = c.latest;
        values.ForceUpdateVer = c.force;
        EXPECT_EQ(values.IsNewVerAvailable(), c.newer) << c.latest;
        EXPECT_EQ(values.NeedForceUpdate(), c.forced) << c.force;
    }
    engine::Platform::SetOperatingSystemOverride("Windows 10");
    // The system type is stored, so the override takes effect only after this check, and the same
    // holds for the reset at the end.
    DataManager::CheckOS();
    ASSERT_EQ(DataManager::nSystemType(), 30);
    AppValue desktop;
    desktop.AppLatestVer = "9.0.0";
    desktop.ForceUpdateVer = "9.0.0";
    EXPECT_FALSE(desktop.IsNewVerAvailable()) << "the desktop build never updates";
    EXPECT_FALSE(desktop.NeedForceUpdate());
    engine::Platform::ResetOverrides();
    DataManager::CheckOS();
}

TEST_F(AppValueTest, LaunchRepliesReplaceTheValues) {
    AppValue values;
    values.FromDataString(
        Reply("<APP_LATEST_VER>1.2.10</APP_LATEST_VER><FORCE_UPDATE_VER>1.0.0</FORCE_UPDATE_VER>"
              "<BANNER_TIMER>0</BANNER_TIMER><SYNC_MINUTES>5</SYNC_MINUTES>"
              "<NEW_BADGE_HOURS>-3</NEW_BADGE_HOURS><SHOW_REVIEW_POPUP>Y</SHOW_REVIEW_POPUP>"));
    EXPECT_EQ(values.AppLatestVer, "1.2.10");
    EXPECT_EQ(values.ForceUpdateVer, "1.0.0");
    EXPECT_FLOAT_EQ(values.BannerTimer, 10) << "0 keeps the banner time";
    EXPECT_FLOAT_EQ(values.SyncMinutes, 5);
    EXPECT_FLOAT_EQ(values.NewBadgeHours, 48) << "a negative value keeps the badge time";
    EXPECT_EQ(values["SHOW_REVIEW_POPUP"].Value(), "Y");

    values.FromDataString(Reply("<APP_LATEST_VER>1.3.0</APP_LATEST_VER><BANNER_TIMER>x</BANNER_TIMER>"));
    EXPECT_FALSE(values.ContainsKey("SHOW_REVIEW_POPUP")) << "every member is replaced";
    EXPECT_EQ(values.ForceUpdateVer, "") << "always copied";
    EXPECT_FLOAT_EQ(values.SyncMinutes, 5);

    // The unclosed tag spoils the whole reply, so even the readable version before it is not taken
    // over.
    values.FromDataString(Reply("<APP_LATEST_VER>2.0.0</APP_LATEST_VER><BROKEN>"));
    EXPECT_EQ(values.AppLatestVer, "1.3.0") << "malformed XML keeps the values";
    EXPECT_TRUE(values.ContainsKey("APP_LATEST_VER"));

    // Unlike a malformed reply, this one parses, so it counts as an answer with no values: members
    // and versions are cleared, and no update is offered.
    values.FromDataString("<response><Result>FAIL</Result></response>");
    EXPECT_EQ(values.Count(), 0) << "a reply without app values empties them";
    EXPECT_EQ(values.AppLatestVer, "");
    EXPECT_FLOAT_EQ(values.SyncMinutes, 5) << "and keeps the timings";
    EXPECT_FALSE(values.IsNewVerAvailable());
}
