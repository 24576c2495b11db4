#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/phone/map/MapBaseLayer.h"
#include "tests/platform/phone/map/MapWorld.h"

using namespace vesko::phone;
using vesko::engine::Color32;
using vesko::test::MapWorld;

namespace {

// Around Seoul at zoom 10 the view holds the west coast and its islands: many edges of land and sea.
constexpr LatLng kCoast{37.45, 126.55};
constexpr float kZoom = 10;
// Stretched lines differ from exact ones at a few pixels; the base layer one pixel out of place differs at
// three times as many.
constexpr int kMostFar = 640;

struct Frame {
    std::vector<Color32> pixels;
};

Frame Capture(MapWorld& a_w) {
    Frame f;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) f.pixels.push_back(a_w.At(x, y));
    return f;
}

// The picture a view made at the camera draws once settled.
Frame Settled(float a_fZoom) {
    MapWorld w(400, 400, {0, 0, 400, 400}, a_fZoom, kCoast);
    MapBaseLayer::WaitLoaded(w.te.engine().resources());
    w.te.StepFrames(2);
    return Capture(w);
}

struct Compared {
    int differing = 0;  // pixels not the same
    int far = 0;        // pixels of another colour: land for sea, sea for a coastline
};

Compared Compare(const Frame& a_a, const Frame& a_b) {
    Compared c;
    for (size_t i = 0; i < a_a.pixels.size(); ++i) {
        const Color32 p = a_a.pixels[i], q = a_b.pixels[i];
        const int d = std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        c.differing += d != 0;
        c.far += d > 90;
    }
    return c;
}

}  // namespace

// A frame of a zoom stretches the base layer kept from the settled zoom: close to the exact picture, its
// coasts where they belong. The frame after, with the zoom held, is the exact picture again.
TEST(MapViewZoomFramesTest, AZoomFrameIsCloseAndTheHeldZoomIsExact) {
    const Frame exact = Settled(kZoom + 0.3f);
    MapWorld w(400, 400, {0, 0, 400, 400}, kZoom, kCoast);
    MapBaseLayer::WaitLoaded(w.te.engine().resources());
    w.te.StepFrames(2);
    w.map->MoveCamera(kCoast, kZoom + 0.3f);
    w.te.StepFrame();
    const Compared during = Compare(Capture(w), exact);
    EXPECT_GT(during.differing, 0) << "the zoom frame drew everything again";
    EXPECT_LT(during.far, kMostFar) << "the stretched base layer is out of place";
    w.te.StepFrame();
    EXPECT_EQ(Compare(Capture(w), exact).differing, 0) << "the stretched picture stayed after the zoom held";
}

// The kept base layer is stretched only as far as it stays sharp and only where it covers the view; a
// larger step draws the frame exactly at once.
TEST(MapViewZoomFramesTest, StepsTooFarOrOutOfTheKeptPictureAreDrawnExactly) {
    struct Case {
        const char* name;
        float step;
        bool stretched;
    };
    const Case cases[] = {
        {"in by a quarter of a level", 0.25f, true},
        {"out by 0.4 of a level, inside the kept margin", -0.4f, true},
        {"in by one and a half levels, too far to stretch", 1.5f, false},
        {"out by a level, past the kept picture", -1.f, false},
    };
    for (const auto& c : cases) {
        const Frame exact = Settled(kZoom + c.step);
        MapWorld w(400, 400, {0, 0, 400, 400}, kZoom, kCoast);
        MapBaseLayer::WaitLoaded(w.te.engine().resources());
        w.te.StepFrames(2);
        w.map->MoveCamera(kCoast, kZoom + c.step);
        w.te.StepFrame();
        const Compared first = Compare(Capture(w), exact);
        if (c.stretched) {
            EXPECT_GT(first.differing, 0) << c.name;
            EXPECT_LT(first.far, kMostFar) << c.name;
        } else {
            EXPECT_EQ(first.differing, 0) << c.name;
        }
    }
}
