/*
 * Checks the map's Mercator arithmetic against known values: positions to world units and back,
 * the limits of latitude and zoom, the ground scale, and the region a view shows. The first two
 * tests call the projection alone; the last lays out a real view and compares its region with the
 * formula worked out separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/phone/map/MapProjection.h"
#include "tests/platform/phone/map/MapWorld.h"

using namespace vesko::phone;
using vesko::test::MapWorld;

// A nanodegree of latitude is about a tenth of a millimetre on the ground.
TEST(MapProjectionTest, ProjectAndUnprojectRoundTripWithinANanodegree) {
    struct Case {
        const char* name;
        LatLng at;
    };
    const Case cases[] = {
        {"equator, prime meridian", {0, 0}},      {"Seoul", {37.53, 126.96}},
        {"far north-west", {85, -179.9}},         {"far south-east", {-85, 179.9}},
        {"the latitude limit", {85.05113, 12.5}},
    };
    for (const auto& c : cases) {
        const LatLng back = MapProjection::Unproject(MapProjection::Project(c.at));
        EXPECT_NEAR(back.lat, c.at.lat, 1e-9) << c.name;
        EXPECT_NEAR(back.lng, c.at.lng, 1e-9) << c.name;
    }
    // 256 units across at zoom 0.
    EXPECT_DOUBLE_EQ(MapProjection::Project({0, 0}).x, 128);
    // The equator and prime meridian meet in the middle of the 256-unit square.
    EXPECT_DOUBLE_EQ(MapProjection::Project({0, 0}).y, 128);
    // y runs down from the north, so the northern latitude limit is at 0 while longitude 180 is at
    // the right side, 256.
    EXPECT_NEAR(MapProjection::Project({85.05112878, 180}).y, 0, 1e-6);
    EXPECT_NEAR(MapProjection::Project({85.05112878, 180}).x, 256, 1e-12);
}

TEST(MapProjectionTest, LatitudesAndZoomsAreClamped) {
    // Mercator sends the pole to infinity, so latitude 90 has to land where the limit does.
    EXPECT_DOUBLE_EQ(MapProjection::Unproject(MapProjection::Project({90, 0})).lat,
                     MapProjection::Unproject(MapProjection::Project({85.05113, 0})).lat);
    EXPECT_DOUBLE_EQ(MapProjection::ClampLatitude(-91), -85.05113);
    struct Case {
        float in, out;
    };
    const Case zooms[] = {{2, 3}, {3, 3}, {14.5f, 14.5f}, {20, 20}, {25, 20}, {-1, 3}};
    for (const auto& c : zooms) EXPECT_FLOAT_EQ(MapProjection::ClampZoom(c.in), c.out) << c.in;
    // NaN fails every ordered comparison, so an ordinary clamp could let it through; the lowest
    // zoom is expected instead.
    EXPECT_FLOAT_EQ(MapProjection::ClampZoom(std::numeric_limits<float>::quiet_NaN()), 3);
    // The ground scale: 156,543 m per pixel at the equator at zoom 0, halved per zoom level.
    EXPECT_NEAR(MapProjection::MetresPerPixel(0, 0), 156543.034, 1e-3);
    // Both factors halve the scale: the cosine of 60 degrees is 0.5, and one zoom level halves it
    // again.
    EXPECT_NEAR(MapProjection::MetresPerPixel(60, 1), 156543.034 / 4, 1e-3);
}

TEST(MapProjectionTest, VisibleRegionOfAScreenSizedRectangleMatchesTheClosedForm) {
    MapWorld w(1080, 1200, {0, 0, 1080, 1200}, 14, {37.53, 126.96});
    EXPECT_FALSE(w.map->VisibleRegion()) << "none before the first layout";
    // The region comes from the laid-out size, so it needs a frame first.
    w.te.StepFrame();
    const auto region = w.map->VisibleRegion();
    ASSERT_TRUE(region);
    // Mercator in its textbook form: psi = ln tan(pi/4 + lat/2); 2^14 * 256 pixels around the world.
    const double pi = 3.14159265358979323846;
    // 256 * 16384 = 4,194,304 pixels around the world.
    const double worldPixels = 256 * std::pow(2.0, 14);
    // Half of 1080 pixels is 540, or about 0.0463 degrees of longitude on either side of the
    // centre.
    const double halfLng = 540 / worldPixels * 360;
    const double psi = std::log(std::tan(pi / 4 + 37.53 * pi / 360));
    // Half the height, 600 pixels, as a step in psi. Mercator is even in psi and not in latitude,
    // so the step is added there and turned back into degrees by lat.
    const double dPsi = 600 / worldPixels * 2 * pi;
    auto lat = [&](double a_psi) { return (2 * std::atan(std::exp(a_psi)) - pi / 2) * 180 / pi; };
    EXPECT_NEAR(region->southwest.lng, 126.96 - halfLng, 1e-9);
    EXPECT_NEAR(region->northeast.lng, 126.96 + halfLng, 1e-9);
    EXPECT_NEAR(region->southwest.lat, lat(psi - dPsi), 1e-9);
    EXPECT_NEAR(region->northeast.lat, lat(psi + dPsi), 1e-9);
    EXPECT_TRUE(region->Contains({37.53, 126.96}));
}
