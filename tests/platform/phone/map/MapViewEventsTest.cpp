/*
 * Drives a map view through a MapWorld one frame at a time and checks which events its listeners
 * report, in which order and in which frame. A test usually acts through the map's own calls,
 * simulated input in w.ui or MapViewProbe, then steps frames and compares w.Take() with the
 * expected strings. Callbacks are expected in a later frame, not inside the call that caused them,
 * so a check made before stepping expects silence. The number in "started(n)" tells the cause: 3
 * where the application moves the camera, 1 for drags, wheel, pinch and double tap, 2 where the
 * map itself animates to a tapped marker or the location fix.
 */
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "tests/platform/phone/map/MapWorld.h"

using namespace vesko::phone;
using vesko::engine::LogCapture;
using vesko::engine::Vec2;
using vesko::test::MapWorld;
using Events = std::vector<std::string>;

namespace {

// The default texts give the marker an info window to open; passing two empty strings gives one
// that opens none. Options not set here keep their defaults, and tests rely on that for a z-index
// of 0 and for a marker that can't be dragged.
MarkerOptions Pin(LatLng a_at, std::string a_strTitle = "Clinic", std::string a_strSnippet = "Open late") {
    MarkerOptions o;
    o.position = a_at;
    o.icon = MarkerIcon::FromFile("map_marker_red.png");
    o.title = std::move(a_strTitle);
    o.snippet = std::move(a_strSnippet);
    return o;
}

}  // namespace

TEST(MapViewEventsTest, ReadyAndApplicationMovesArriveAtTheNextFrame) {
    MapWorld w;
    EXPECT_TRUE(w.events.empty()) << "nothing runs inside Create";
    w.te.StepFrame();
    EXPECT_EQ(w.Take(), Events{"ready"});

    w.Call([&] { w.map->MoveCamera({37.6, 127.0}, 12); });
    EXPECT_TRUE(w.events.empty()) << "nothing runs inside MoveCamera";
    EXPECT_EQ(w.map->Camera().target, (LatLng{37.6, 127.0})) << "the move itself is instant";
    EXPECT_FLOAT_EQ(w.map->Camera().zoom, 12);
    w.te.StepFrame();
    // An instant move has nothing left to run, so start and idle come in the same frame. The outer
    // parentheses keep the macro from splitting the brace list at its comma.
    EXPECT_EQ(w.Take(), (Events{"started(3)", "idle"}));

    // An application animation: started at once, idle when it has run its time.
    w.Call([&] { w.map->AnimateCamera({37.5, 126.9}, 13, 200); });
    w.te.StepFrame();
    EXPECT_EQ(w.Take(), Events{"started(3)"});
    // 0.3 s outlasts the 200 ms animation, so the idle falls within this step.
    w.te.StepSeconds(0.3);
    EXPECT_EQ(w.Take(), Events{"idle"});
    EXPECT_EQ(w.map->Camera().target, (LatLng{37.5, 126.9}));
}

TEST(MapViewEventsTest, ADragStartsInItsFirstMovingFrameAndIdlesAfterTheRelease) {
    MapWorld w;
    w.te.StepFrame();
    // Discards the "ready" of the first frame, so that later comparisons hold just what the drag
    // causes.
    w.Take();
    const LatLng before = w.map->Camera().target;
    w.ui.Press({200, 200});
    w.te.StepFrame();
    EXPECT_TRUE(w.events.empty()) << "a press alone moves nothing";
    w.ui.MoveTo({260, 200});
    w.te.StepFrame();
    EXPECT_EQ(w.Take(), Events{"started(1)"}) << "started in the first moving frame";
    w.ui.MoveTo({300, 200});
    w.te.StepFrame();
    EXPECT_TRUE(w.events.empty());
    w.ui.Release();
    w.te.StepFrame();
    w.te.StepFrame();
    EXPECT_EQ(w.Take(), Events{"idle"});
    // 100 pixels to the right at zoom 14: the camera went west by that many pixels' worth of longitude.
    const double degreesPerPixel = 360 / (256 * std::pow(2.0, 14));
    // A zoom 14 world is 256 * 16384 = 4194304 pixels wide, about 0.0000858 degrees each, so 100
    // pixels are about 0.00858 degrees. Dragging right pulls the map east under the view, hence
    // the minus.
    EXPECT_NEAR(w.map->Camera().target.lng, before.lng - 100 * degreesPerPixel, 1e-9);
    EXPECT_NEAR(w.map->Camera().target.lat, before.lat, 1e-9);
}

TEST(MapViewEventsTest, WheelStepsZoomAboutThePointAndIdleOnceAfterTheLastStep) {
    MapWorld w;
    w.te.StepFrame();
    w.Take();
    // The point under the mouse stays under it.
    double x0, y0;
    const LatLng under{37.535, 126.97};
    MapViewProbe::PixelOf(*w.map, under, x0, y0);
    // Each step adds half a level, 14 + 3 * 0.5 = 15.5. The steps follow each other within the 300
    // ms idle delay, so they count as one gesture with a single start.
    for (int i = 0; i < 3; ++i) {
        w.ui.Wheel(w.ScreenOf(x0, y0), 1);
        w.te.StepFrames(2);
    }
    EXPECT_EQ(w.Take(), Events{"started(1)"});
    EXPECT_NEAR(w.map->Camera().zoom, 15.5, 1e-4);
    double x1, y1;
    MapViewProbe::PixelOf(*w.map, under, x1, y1);
    EXPECT_NEAR(x1, x0, 0.01);
    EXPECT_NEAR(y1, y0, 0.01);
    // The two waits straddle the delay: 0.2 s plus the two frames after the last step is still
    // short of 300 ms, and 0.4 s is past it.
    w.te.StepSeconds(0.2);
    EXPECT_TRUE(w.events.empty()) << "not yet 300 ms after the last step";
    w.te.StepSeconds(0.2);
    EXPECT_EQ(w.Take(), Events{"idle"});
}

TEST(MapViewEventsTest, PinchAndDoubleTapZoomAsGestures) {
    MapWorld w;
    w.te.StepFrame();
    w.Take();
    // The spread goes from 100 to 200, and log2(200 / 100) = 1, so zoom 14 becomes 15. The pinch
    // is centred on the view's middle, which is why the target's latitude must hold.
    w.ui.Pinch({200, 200}, 100, 200, 5);
    w.te.StepFrame();
    EXPECT_EQ(w.Take(), (Events{"started(1)", "idle"}));
    EXPECT_NEAR(w.map->Camera().zoom, 15, 1e-3) << "twice the spread is one zoom level";
    EXPECT_NEAR(w.map->Camera().target.lat, MapWorld::kSeoul.lat, 1e-9) << "about the middle of the fingers";

    // Two taps on one spot make a single gesture, one start and one idle, and add one level, 15 to
    // 16.
    w.ui.TapAt({200, 200});
    w.ui.TapAt({200, 200});
    w.te.StepSeconds(0.5);
    EXPECT_EQ(w.Take(), (Events{"started(1)", "idle"}));
    EXPECT_NEAR(w.map->Camera().zoom, 16, 1e-3);
}

TEST(MapViewEventsTest, MarkerTapsFollowTheListenersAnswer) {
    MapWorld w;
    w.te.StepFrame();
    w.Take();
    const LatLng east{37.53, 126.965};
    const std::string id = w.map->AddMarker(Pin(east));
    EXPECT_EQ(id, "m1");
    // Captured by reference, so flipping it later changes the listener's answer without
    // registering it again.
    bool consume = true;
    w.map->SetOnMarkerClick([&](const std::string& a_id) {
        w.Note("click " + a_id);
        return consume;
    });

    w.Call([&] { EXPECT_TRUE(MapViewProbe::TapMarker(*w.map, id)); });
    // A full second leaves time for a centring animation to show up, so the lone click proves that
    // none was started.
    w.te.StepSeconds(1);
    EXPECT_EQ(w.Take(), Events{"click m1"}) << "a consumed tap: the click only";
    EXPECT_FALSE(MapViewProbe::OpenWindow(*w.map));
    EXPECT_EQ(w.map->Camera().target, MapWorld::kSeoul);

    consume = false;
    w.Call([&] { MapViewProbe::TapMarker(*w.map, id); });
    w.te.StepSeconds(1);
    EXPECT_EQ(w.Take(), (Events{"click m1", "started(2)", "idle"}));
    EXPECT_EQ(w.map->Camera().target, east) << "centred on the marker";
    auto window = MapViewProbe::OpenWindow(*w.map);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->markerId, "m1");
    EXPECT_EQ(window->title, "Clinic");
    EXPECT_EQ(window->snippet, "Open late");

    w.Call([&] { EXPECT_TRUE(MapViewProbe::TapInfoWindow(*w.map)); });
    w.te.StepFrame();
    EXPECT_EQ(w.Take(), Events{"window m1"});

    // A tap on the bare map closes the window and tells nobody.
    w.Call([&] { MapViewProbe::TapAt(*w.map, 20, 380); });
    w.te.StepFrame();
    EXPECT_TRUE(w.Take().empty());
    EXPECT_FALSE(MapViewProbe::OpenWindow(*w.map));

    // No window for a marker without texts.
    const std::string bare = w.map->AddMarker(Pin({37.52, 126.95}, "", ""));
    w.map->ShowInfoWindow(bare);
    EXPECT_FALSE(MapViewProbe::OpenWindow(*w.map));
    // The same call opens a window for the marker with texts, which shows that the missing texts
    // caused the refusal above.
    w.map->ShowInfoWindow(id);
    EXPECT_TRUE(MapViewProbe::OpenWindow(*w.map));
}

TEST(MapViewEventsTest, AFingerTapReachesTheTopmostMarkerAndAHiddenOneIsNeverHit) {
    MapWorld w;
    w.te.StepFrame();
    std::vector<std::string> clicks;
    w.map->SetOnMarkerClick([&](const std::string& a_id) {
        clicks.push_back(a_id);
        // Consuming the click keeps the camera still, so the markers stay under the same screen
        // point for the taps that follow.
        return true;
    });
    const std::string low = w.map->AddMarker(Pin(MapWorld::kSeoul));
    MarkerOptions high = Pin(MapWorld::kSeoul);
    high.zIndex = 2;
    const std::string top = w.map->AddMarker(high);
    const std::string later = w.map->AddMarker(Pin(MapWorld::kSeoul));  // z 0, above "low" only
    // The icon's middle lies half an icon above the anchor at the bottom middle.
    const Vec2 at = w.ScreenOf(200, 200 - 28);
    w.ui.TapAt(at);
    w.te.StepFrame();
    EXPECT_EQ(clicks, std::vector<std::string>{top});

    w.map->SetZIndex(low, 5);
    w.ui.TapAt(at);
    w.te.StepFrame();
    EXPECT_EQ(clicks.back(), low) << "a raised z-index is hit first";

    w.map->SetMarkerVisible(low, false);
    w.map->SetMarkerVisible(top, false);
    w.ui.TapAt(at);
    w.te.StepFrame();
    EXPECT_EQ(clicks.back(), later) << "hidden markers are passed over";
    EXPECT_FALSE(MapViewProbe::TapMarker(*w.map, low));
}

TEST(MapViewEventsTest, NoListenerRunsInsideTheCallThatCausedIt) {
    MapWorld w;
    w.te.StepFrame();
    w.Take();
    w.map->SetOnMarkerClick([&](const std::string&) {
        w.Note("click");
        return false;
    });
    const std::string id = w.map->AddMarker(Pin(MapWorld::kSeoul));
    // Five different causes of callbacks run back to back without a frame between them, and the
    // event list must still be empty afterwards.
    w.Call([&] {
        w.map->MoveCamera({37.0, 127.0}, 10);
        w.map->AnimateCamera({37.1, 127.0}, 10, 50);
        MapViewProbe::GestureMove(*w.map, {37.2, 127.0}, 11);
        MapViewProbe::TapMarker(*w.map, id);
        w.map->ShowInfoWindow(id);
    });
    EXPECT_TRUE(w.events.empty()) << testing::PrintToString(w.events);
    // A listener's own move reports at the next frame, not inside the listener.
    w.map->SetOnCameraIdle([&] {
        w.Note("idle");
        // Swapped before the move, so the move's own idle goes to the new listener. Had this
        // listener stayed in place, each idle would cause another move and another idle without
        // end.
        w.map->SetOnCameraIdle([&] { w.Note("idle again"); });
        w.Call([&] { w.map->MoveCamera({37.3, 127.0}, 11); });
    });
    w.te.StepSeconds(1);
    for (const auto& e : w.events) EXPECT_EQ(e.find("inside"), std::string::npos) << e;
    // Looks for presence only: the number and order of reports from the overlapping moves above
    // are left open.
    EXPECT_NE(std::find(w.events.begin(), w.events.end(), "click"), w.events.end());
    EXPECT_NE(std::find(w.events.begin(), w.events.end(), "idle again"), w.events.end());
}

TEST(MapViewEventsTest, ProbeGesturesReportGestureStartsAndIdle) {
    MapWorld w;
    w.te.StepFrame();
    w.Take();
    MapViewProbe::GestureMove(*w.map, {37.7, 127.1}, 12);
    w.te.StepFrame();
    EXPECT_EQ(w.Take(), (Events{"started(1)", "idle"}));
    EXPECT_EQ(w.map->Camera().target, (LatLng{37.7, 127.1}));
}

TEST(MapViewEventsTest, TheMyLocationButtonAnimatesToTheLastFix) {
    MapWorld w;
    // The test keeps its own share of the source so that it can set fixes after handing it over.
    auto source = std::make_shared<SettableLocationSource>();
    MapLocationSource::Install(source);
    w.te.StepFrame();
    w.Take();
    w.map->SetMyLocationEnabled(true);
    w.map->SetMyLocationButtonEnabled(true);
    w.map->SetRotateGesturesEnabled(false);
    const auto sw = MapViewProbe::SwitchesOf(*w.map);
    EXPECT_TRUE(sw.myLocation && sw.myLocationButton && !sw.rotateGestures);
    EXPECT_FLOAT_EQ(w.map->Camera().bearing, 0);

    // Must exist before the tap below, whose log message it has to catch.
    LogCapture log;
    // The button sits at the rectangle's top right.
    const double bx = 400 - 24 - 48, by = 24 + 48;
    // The tap lands at (328, 72), that is 72 pixels in from the right edge and 72 down from the
    // top.
    MapViewProbe::TapAt(*w.map, bx, by);
    w.te.StepSeconds(1);
    EXPECT_TRUE(w.Take().empty()) << "no fix: nothing moves";
    EXPECT_TRUE(log.Contains("no location fix"));

    source->SetFix(LatLng{37.535, 126.965});
    w.te.StepFrames(2);
    double dx, dy;
    MapViewProbe::PixelOf(*w.map, {37.535, 126.965}, dx, dy);
    const vesko::engine::Color32 dot = w.MapPixel(dx, dy);
    EXPECT_TRUE(dot.b > 200 && dot.r < 80) << "the my-location dot: " << testing::PrintToString(dot);
    EXPECT_EQ(w.map->Camera().target, MapWorld::kSeoul) << "a fix moves the dot, not the camera";
    w.map->SetMyLocationEnabled(false);
    w.te.StepFrame();
    // Reading the same pixel again shows that the blue came from the dot and not from the map
    // beneath it.
    EXPECT_FALSE(w.MapPixel(dx, dy).b > 200 && w.MapPixel(dx, dy).r < 80) << "no dot with the layer off";
    w.Take();

    source->SetFix(LatLng{37.56, 126.99});
    // The layer is still switched off here, yet the button keeps working and uses the newest fix.
    MapViewProbe::TapAt(*w.map, bx, by);
    w.te.StepSeconds(1);
    EXPECT_EQ(w.Take(), (Events{"started(2)", "idle"}));
    EXPECT_EQ(w.map->Camera().target, (LatLng{37.56, 126.99}));
}

TEST(MapViewEventsTest, AnOrientationChangeIsToldAtTheNextFrame) {
    MapWorld w;
    int told = 0;
    w.map->SetOnOrientationChanged([&] { ++told; });
    w.te.StepFrame();
    w.ui.SetOrientation(vesko::engine::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(told, 0);
    w.te.StepFrame();
    EXPECT_EQ(told, 1);
    w.te.StepFrames(3);
    EXPECT_EQ(told, 1);
}

TEST(MapViewEventsTest, ADragFromADraggableMarkerMovesItInsteadOfPanning) {
    struct Case {
        const char* name;
        bool draggable;
        bool coveredByAFixedOne;  // a marker that is not draggable lies on top of it
        bool moves;
        LatLng at = MapWorld::kSeoul;
    };
    const Case cases[] = {
        {"draggable", true, false, true},
        {"not draggable", false, false, false},
        {"draggable under a fixed one", true, true, false},
        {"draggable past the world's east edge", true, false, true, {37.53, 179.9995}},
    };
    for (const Case& c : cases) {
        MapWorld w(400, 400, {0, 0, 400, 400}, 14, c.at);
        w.te.StepFrame();
        MarkerOptions o = Pin(c.at);
        o.draggable = c.draggable;
        o.flat = true;
        const std::string id = w.map->AddMarker(o);
        if (c.coveredByAFixedOne) {
            // Same place and icon but a higher z-index, so this marker takes the press. It isn't
            // draggable, and the press must not fall through to the draggable one below.
            MarkerOptions top = Pin(c.at);
            top.zIndex = 1;
            w.map->AddMarker(top);
        }
        w.te.StepFrame();
        w.Take();
        const LatLng camera = w.map->Camera().target;
        // From the icon's middle (40 x 56 above the anchor at the view's middle): 100 right, 30 down.
        w.ui.Press(w.ScreenOf(200, 172));
        w.te.StepFrame();
        w.ui.MoveTo(w.ScreenOf(260, 182));
        w.te.StepFrame();
        w.ui.MoveTo(w.ScreenOf(300, 202));
        w.te.StepFrame();
        w.ui.Release();
        w.te.StepFrames(2);
        const LatLng now = *w.map->MarkerPosition(id);
        double x, y;
        MapViewProbe::PixelOf(*w.map, now, x, y);
        double edgeX, edgeY;
        MapViewProbe::PixelOf(*w.map, {c.at.lat, 180}, edgeX, edgeY);
        if (c.moves) {
            EXPECT_TRUE(w.Take().empty()) << c.name << ": the camera stays";
            EXPECT_EQ(w.map->Camera().target, camera) << c.name;
            EXPECT_NEAR(x, std::min(300.0, edgeX), 1e-6) << c.name << ": the marker followed the finger";
            EXPECT_NEAR(y, 230, 1e-6) << c.name;
            EXPECT_LE(now.lng, 180) << c.name << ": a position the view draws";
            // Index 0 is the dragged marker, since the cases that reach this branch add no second
            // one.
            EXPECT_TRUE(MapViewProbe::Markers(*w.map)[0].drawable) << c.name;
            EXPECT_EQ(MapViewProbe::Markers(*w.map)[0].position, now);
            EXPECT_TRUE(MapViewProbe::Markers(*w.map)[0].flat) << "flat is kept";
        } else {
            EXPECT_EQ(w.Take(), (Events{"started(1)", "idle"})) << c.name << ": a pan, and no tap at the end";
            EXPECT_EQ(now, c.at) << c.name;
            // The position is unchanged, but the pan shifted the whole map, so the marker ends at
            // the same pixel as a dragged one would.
            EXPECT_NEAR(x, 300, 1e-6) << c.name << ": carried with the map";
            EXPECT_NEAR(y, 230, 1e-6) << c.name;
        }
    }
}
