#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/phone/map/MapBaseLayer.h"
#include "tests/platform/phone/map/MapWorld.h"

using namespace vesko::phone;
using vesko::engine::Color32;
using vesko::engine::ImageCodec;
using vesko::engine::ToColor32;
using vesko::test::MapWorld;

// A scene as a map screen builds it: 300 markers and a circle, driven by a finger and captured headless.
TEST(MapViewCaptureTest, ThreeHundredMarkersAndACircleSurviveGesturesAndCaptureToPng) {
    MapWorld w(1080, 1200, {0, 0, 1080, 1200}, 14, MapWorld::kSeoul);
    CircleOptions c;
    c.center = MapWorld::kSeoul;
    c.radiusMetres = 2000;
    c.fill = Color32{0, 0, 100, 25};
    w.map->AddCircle(c);
    // Markers on a ring 1.5 to 3 km out, the first one due east at 1 km.
    MarkerOptions first;
    first.position = {37.53, 126.9713};
    first.icon = MarkerIcon::FromFile("map_marker_blue.png");
    first.title = "First";
    first.snippet = "the one tapped";
    const std::string id = w.map->AddMarker(first);
    for (int i = 1; i < 300; ++i) {
        const double angle = i * 2.399963, r = 0.015 + (i % 10) * 0.0015;
        MarkerOptions m;
        m.position = {37.53 + r * std::sin(angle) * 0.8, 126.96 + r * std::cos(angle)};
        m.icon = MarkerIcon::FromFile("map_marker_red.png");
        m.alpha = 0.88f;
        w.map->AddMarker(m);
    }
    MapBaseLayer::WaitLoaded(w.te.engine().resources());
    w.te.StepFrames(2);
    w.Take();

    // A drag there and back, a pinch out and in, then a tap on the first marker.
    w.ui.Drag({540, 600}, {200, 0}, 2000);
    w.ui.Drag({740, 600}, {-200, 0}, 2000);
    w.ui.Pinch({540, 600}, 200, 400, 6);
    w.ui.Pinch({540, 600}, 400, 200, 6);
    w.te.StepFrames(2);
    EXPECT_NEAR(w.map->Camera().target.lng, MapWorld::kSeoul.lng, 1e-6);
    EXPECT_NEAR(w.map->Camera().zoom, 14, 1e-3);
    const auto gestures = w.Take();
    EXPECT_EQ(std::count(gestures.begin(), gestures.end(), "started(1)"), 4);
    EXPECT_EQ(std::count(gestures.begin(), gestures.end(), "idle"), 4);

    double x, y;
    MapViewProbe::PixelOf(*w.map, first.position, x, y);
    w.ui.TapAt(w.ScreenOf(x, y - 28));
    w.te.StepSeconds(1);
    ASSERT_TRUE(MapViewProbe::OpenWindow(*w.map));
    EXPECT_EQ(MapViewProbe::OpenWindow(*w.map)->markerId, id);
    EXPECT_NEAR(w.map->Camera().target.lng, first.position.lng, 1e-9) << "centred on the tapped marker";

    const auto png = std::filesystem::path(VESKO_BINARY_DIR) / "map-300-markers.png";
    ASSERT_TRUE(vesko::engine::SaveScreenPng(png));
    const auto shot = ImageCodec::DecodeFile(png);
    ASSERT_TRUE(shot);
    // The camera is now on the first marker: its icon stands above the middle, the circle's centre lies
    // 1 km (about 132 pixels) to the west.
    const Color32 icon = ToColor32(shot->GetPixel(540, 1200 - (600 - 10)));
    EXPECT_TRUE(icon.b > 180 && icon.r < 90) << testing::PrintToString(icon);
    const Color32 inside = ToColor32(shot->GetPixel(540 - 132, 600 + 40));
    const Color32 outside = ToColor32(shot->GetPixel(540 - 132, 600 + 400));
    EXPECT_LT(inside.r, outside.r - 8) << "the circle's blue tint: " << testing::PrintToString(inside)
                                       << " vs " << testing::PrintToString(outside);
}
