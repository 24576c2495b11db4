#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/core/resources/HUtil.h"
#include "platform/engine/Platform.h"
#include "tests/support/FakeAppHooks.h"

using namespace vesko;

TEST(HUtilTest, MD5IsTheStandardDigestInLowerCase) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"hello", "5d41402abc4b2a76b9719d911017c592"},
        {"a.png0", "91b4a23ded679e06e7368bee14da45c3"},
        {"한글", "52b8c54ab4ea672ee6cdfdfef0a31db4"},
    };
    for (const auto& c : cases) EXPECT_EQ(HUtil::MD5(c.text), c.digest) << c.text;
}

TEST(HUtilTest, DistanceIsOnePassOfVincenty) {
    constexpr double kPi = 3.141592653589793;
    struct Case {
        const char* name;
        double lat1, lon1, lat2, lon2;
        double metres;
        double tolerance;
    };
    const Case cases[] = {
        {"same point", 37.5665, 126.978, 37.5665, 126.978, 0, 0},
        // Along the equator the single pass measures on the polar radius.
        {"equator, one degree", 0, 0, 0, 1, 6356752.31414091 * kPi / 180, 1e-6},
        // Along a meridian lambda is 0 and the pass is exact: the published meridian arcs of WGS-84.
        {"meridian, 0 to 10 degrees", 0, 0, 10, 0, 1105854.833, 1e-3},
        {"pole to pole", 90, 0, -90, 0, 20003931.4586, 1e-3},
        {"Seoul to Busan", 37.5665, 126.978, 35.1796, 129.0756, 324678.2353, 1e-3},
        {"ten metres of longitude", 37.5, 127.0, 37.5, 127.001, 88.2385, 1e-3},
        {"antipodes on the equator", 0, 0, 0, 180, 19970326.3708, 1e-3},
    };
    for (const auto& c : cases) {
        const double d = HUtil::distance(c.lat1, c.lon1, c.lat2, c.lon2);
        if (c.tolerance == 0)
            EXPECT_EQ(d, c.metres) << c.name;
        else
            EXPECT_NEAR(d, c.metres, c.tolerance) << c.name;
    }
}

// Near the equator and near antipodes the sine of the azimuth sits at 1; the result must stay a number.
TEST(HUtilTest, DistanceStaysFiniteWhereTheAzimuthSineIsOne) {
    const double lats[] = {0, 1e-12, -1e-12, 1e-7, -1e-7, 89.999999, -90};
    const double lons[] = {1e-9, 0.5, 1, 45, 90, 179.999999, 180, -180, 360, 540};
    for (double lat1 : lats)
        for (double lat2 : lats)
            for (double lon : lons) {
                const double d = HUtil::distance(lat1, 0, lat2, lon);
                EXPECT_TRUE(std::isfinite(d)) << lat1 << ',' << lat2 << ',' << lon;
            }
}

TEST(HUtilTest, PlaneDistanceSizeRatioAndBytes) {
    EXPECT_FLOAT_EQ(HUtil::GetDistance(1, 2, 4, 6), 5.f);
    EXPECT_FLOAT_EQ(HUtil::GetDistance(-1, -1, -1, -1), 0.f);

    struct Ratio {
        engine::Vec2 source;
        float width, height;
        engine::Vec2 expected;
    };
    const Ratio ratios[] = {
        {{200, 100}, 100, 0, {100, 50}}, {{200, 100}, 100, 40, {80, 40}}, {{200, 100}, 100, 60, {100, 50}},
        {{200, 100}, 0, 50, {100, 50}},  {{200, 100}, 0, 0, {0, 0}},      {{200, 100}, -5, 20, {40, 20}},
    };
    for (const auto& r : ratios) {
        const engine::Vec2 got = HUtil::GetResizedSizeApplyRatio(r.source, r.width, r.height);
        EXPECT_FLOAT_EQ(got.x, r.expected.x) << r.width << 'x' << r.height;
        EXPECT_FLOAT_EQ(got.y, r.expected.y) << r.width << 'x' << r.height;
    }

    EXPECT_EQ(HUtil::ByteToInt(std::vector<uint8_t>{0x01, 0x02}), 258);
    EXPECT_EQ(HUtil::ByteToInt(std::vector<uint8_t>{}), 0);
    EXPECT_EQ(HUtil::ByteToInt(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE}), -2);
    EXPECT_EQ(HUtil::ByteToInt(std::vector<uint8_t>{0xAA, 0x12, 0x34, 0x56, 0x78}), 0x12345678);
}

TEST(HUtilTest, OnlineMeansNotOfflineAndSomeNetwork) {
    using R = engine::NetworkReachability;
    struct Case {
        bool offlineMode;
        R reachability;
        bool online;
    };
    const Case cases[] = {
        {false, R::ViaLocalAreaNetwork, true}, {false, R::ViaCarrierDataNetwork, true},
        {false, R::NotReachable, false},       {true, R::ViaLocalAreaNetwork, false},
        {true, R::NotReachable, false},
    };
    test::ScopedAppHooks hooks;
    for (const auto& c : cases) {
        hooks.fake().offline.OFFLINE_MODE = c.offlineMode;
        engine::Platform::SetInternetReachabilityOverride(c.reachability);
        EXPECT_EQ(HUtil::IsConnectedInternet(), c.online)
            << c.offlineMode << ' ' << static_cast<int>(c.reachability);
    }
    engine::Platform::SetInternetReachabilityOverride(std::nullopt);
}
