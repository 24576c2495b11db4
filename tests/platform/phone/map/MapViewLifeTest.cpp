/*
 * Checks when a map view draws and answers: hidden and shown again, moved to another or an empty
 * rectangle, dismissed, and taken down with the screen that owns it. Each test builds a world with
 * one marker at the centre of the view, changes something, and steps frames so that the change
 * reaches the pixels. It then reads screen pixels, the probe, the click count or the log. A pixel
 * near the background colour counts as one where the map drew nothing.
 */
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/phone/map/MapCanvas.h"
#include "tests/platform/phone/map/MapWorld.h"

using namespace vesko::phone;
using vesko::engine::Color32;
using vesko::engine::LogCapture;
using vesko::engine::Object;
using vesko::test::MapWorld;
using vesko::test::RenderWorld;

namespace {

bool Background(Color32 a_c) { return RenderWorld::Near(a_c, RenderWorld::kBackground, 3); }

struct LifeWorld : MapWorld {
    int clicks = 0;
    explicit LifeWorld(MapRect a_rect = {0, 0, 400, 400}) : MapWorld(400, 400, a_rect) {
        MarkerOptions m;
        m.position = kSeoul;
        m.icon = MarkerIcon::FromFile("map_marker_red.png");
        map->AddMarker(m);
        map->SetOnMarkerClick([this](const std::string&) {
            ++clicks;
            return true;
        });
        Settle();
    }
};

}  // namespace

TEST(MapViewLifeTest, AHiddenViewDrawsNothingAndLetsTapsThrough) {
    LifeWorld w;
    EXPECT_FALSE(Background(w.MapPixel(100, 100)));
    w.map->SetVisible(false);
    w.te.StepFrame();
    EXPECT_FALSE(MapViewProbe::Visible(*w.map));
    EXPECT_TRUE(Background(w.MapPixel(100, 100)));
    EXPECT_TRUE(Background(w.MapPixel(200, 179)));
    // The marker stands at the view's centre, (200, 200), with its icon above that point, so a tap
    // 21 pixels higher lands on the icon. The same tap must count nothing here and one click once
    // the view is shown again.
    w.ui.TapAt(w.ScreenOf(200, 179));
    MapViewProbe::TapMarker(*w.map, "m1");
    w.te.StepFrame();
    EXPECT_EQ(w.clicks, 0);
    w.map->SetVisible(true);
    w.te.StepFrame();
    EXPECT_FALSE(Background(w.MapPixel(100, 100)));
    w.ui.TapAt(w.ScreenOf(200, 179));
    w.te.StepFrame();
    EXPECT_EQ(w.clicks, 1);
}

TEST(MapViewLifeTest, SetRectMovesTheDrawingAndAnEmptyRectDrawsNothing) {
    LifeWorld w({0, 0, 200, 200});
    // From the top-left: the map covers the upper-left quarter of the screen (y up: 200..400).
    EXPECT_FALSE(Background(w.At(100, 300)));
    EXPECT_TRUE(Background(w.At(300, 100)));
    // The rectangle counts y down while At counts it up: y 200 to 400 from the top is 0 to 200
    // from the bottom, so (300, 100) is now inside.
    w.map->SetRect({200, 200, 200, 200});
    w.te.StepFrame();
    EXPECT_EQ(MapViewProbe::Rect(*w.map), (MapRect{200, 200, 200, 200}));
    EXPECT_TRUE(Background(w.At(100, 300)));
    EXPECT_FALSE(Background(w.At(300, 100)));
    LogCapture log;
    w.map->SetRect({10, 10, 0, -5});
    w.te.StepFrame();
    EXPECT_TRUE(Background(w.At(300, 100)));
    EXPECT_TRUE(Background(w.At(100, 300)));
    EXPECT_FALSE(w.map->VisibleRegion());
    w.map->SetRect({10, 10, -1, 10});
    EXPECT_EQ(log.Count("empty rectangle"), 1) << "told once";
}

TEST(MapViewLifeTest, ADismissedViewAnswersNothingAndLogsOnce) {
    LifeWorld w;
    ASSERT_TRUE(w.map->VisibleRegion());
    Object* root = MapViewProbe::Root(*w.map);
    ASSERT_TRUE(root);
    w.map->Dismiss();
    EXPECT_TRUE(w.map->dismissed());
    // Capturing starts after the first dismissal, so the single message expected covers the five
    // calls below, the second Dismiss among them.
    LogCapture log;
    EXPECT_FALSE(w.map->VisibleRegion());
    EXPECT_EQ(w.map->AddMarker({}), "");
    w.map->MoveCamera({37, 127}, 10);
    w.map->SetVisible(true);
    w.map->Dismiss();
    EXPECT_EQ(log.Count("dismissed view"), 1);
    // Drops what was noted so far, so that an event found below can only come from the two frames
    // stepped next.
    w.Take();
    w.te.StepFrames(2);
    EXPECT_TRUE(w.events.empty()) << "no listener after dismissal";
    EXPECT_FALSE(MapViewProbe::Root(*w.map)) << "its scene object is gone";
    EXPECT_TRUE(Background(w.MapPixel(100, 100)));
}

TEST(MapViewLifeTest, TheViewGoesWithItsScreenAndDrawsAboveItBelowLaterCanvases) {
    LifeWorld w;
    // Under the map: a box of the screen; above: a later screen's canvas and a popup's.
    w.Box("Under", nullptr, {0, 0, 50, 50}, {250, 250, 0, 255});
    Object* later = Object::Create("Later");
    later->AddComponent<vesko::engine::Canvas>();
    w.Box("Over", later, {60, 0, 50, 50}, {0, 250, 250, 255});
    Object* popup = Object::Create("Popup");
    popup->AddComponent<vesko::engine::Canvas>()->SetSortingOrder(10000);
    w.Box("Top", popup, {120, 0, 50, 50}, {250, 0, 250, 255});
    w.te.StepFrame();
    EXPECT_FALSE(RenderWorld::Near(w.At(25, 25), {250, 250, 0, 255})) << "the map covers its screen";
    EXPECT_TRUE(RenderWorld::Near(w.At(85, 25), {0, 250, 250, 255})) << "a later screen covers the map";
    EXPECT_TRUE(RenderWorld::Near(w.At(145, 25), {250, 0, 250, 255})) << "a popup covers the map";

    // Only the owner is destroyed, with no call to Dismiss, so the view has to follow by itself.
    // The point (300, 300) read below lies clear of the three boxes.
    Object::Destroy(w.screen);
    w.te.StepFrames(2);
    EXPECT_TRUE(w.map->dismissed()) << "a view never outlives its screen";
    EXPECT_FALSE(w.map->VisibleRegion());
    EXPECT_TRUE(Background(w.At(300, 300)));
}
