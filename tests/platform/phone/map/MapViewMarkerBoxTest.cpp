#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/media/Texture2D.h"
#include "platform/phone/map/MapProjection.h"
#include "tests/platform/phone/map/MapWorld.h"

using namespace vesko::phone;
using vesko::engine::Color32;
using vesko::engine::Texture2D;
using vesko::test::MapWorld;

namespace {

constexpr int kScreen = 400;
constexpr MapRect kRect{30, 50, 320, 300};

const Color32 kColours[] = {{230, 30, 30, 255}, {30, 160, 60, 200}, {40, 60, 230, 140}};

// A map over part of the screen with its location button, its scale bar and a window open on a marker:
// markers come in batches, as a captured-marker pass adds them, each batch drawn by its own frame.
struct BoxWorld : MapWorld {
    std::vector<std::string> ids;
    BoxWorld() : MapWorld(kScreen, kScreen, kRect) {
        map->SetMyLocationButtonEnabled(true);
        // Under the window, which lies above it.
        Add(160, 200, "Station");
        map->ShowInfoWindow(ids.back());
        for (int i = 0; i < 8; ++i) Add(40 + i * 30, 80 + (i % 3) * 60);
    }
    // A marker whose icon's bottom middle lies at that pixel of the view (top-left, y down).
    void Add(double a_x, double a_y, std::string a_strTitle = {}, float a_fZIndex = 0) {
        const MapViewport vp(kSeoul, 14, kRect.width, kRect.height);
        auto icon = Texture2D::Create(24, 24);
        icon->SetPixels32(std::vector<Color32>(24 * 24, kColours[ids.size() % 3]));
        icon->Apply();
        MarkerOptions o;
        o.position = vp.ToLatLng(a_x, a_y);
        o.icon = MarkerIcon::FromTexture(icon);
        o.alpha = 0.7f;
        o.zIndex = a_fZIndex;
        o.title = std::move(a_strTitle);
        ids.push_back(map->AddMarker(o));
    }
    std::vector<Color32> Screen() {
        std::vector<Color32> pixels;
        for (int y = 0; y < kScreen; ++y)
            for (int x = 0; x < kScreen; ++x) pixels.push_back(At(x, y));
        return pixels;
    }
};

}  // namespace

// Markers added or restacked over a drawn map draw again only their box, in the canvas's kept picture and on
// the screen, and the screen is the one a map given them all at once draws: at the view's edges (the box
// cut by them), across the batch before, restacked, under the window, the location button and the scale
// bar (the kept picture drawn again in full, the screen still only in the box), and off the view.
TEST(MapViewMarkerBoxTest, BatchesOfMarkersGiveTheScreenOfAllAtOnce) {
    struct Batch {
        const char* name;
        std::function<void(BoxWorld&)> change;
        bool underAnOverlay;  // the kept picture drawn again in full, the screen still only in the box
    };
    // Each batch close together, as a pass takes its rows: one box for it stays a small part of the screen.
    const Batch batches[] = {
        {"on the left edge and its corners",
         [](BoxWorld& w) {
             w.Add(0, 150);
             w.Add(2, 20);
             w.Add(-11, 40);
             w.Add(1, 200);
         },
         false},
        {"on the right edge and its corners",
         [](BoxWorld& w) {
             w.Add(319, 150);
             w.Add(318, 299);
             w.Add(331, 312);
             w.Add(316, 10);
         },
         false},
        {"on the top edge",
         [](BoxWorld& w) {
             w.Add(160, 10);
             w.Add(175, 16);
         },
         false},
        {"over the batch before",
         [](BoxWorld& w) {
             w.Add(165, 14);
             w.Add(170, 22);
         },
         false},
        {"between the others, and restacked",
         [](BoxWorld& w) {
             const size_t n = w.ids.size();
             w.map->SetZIndex(w.ids[n - 1], -1);
             w.map->SetZIndex(w.ids[n - 3], 2);
             w.Add(168, 18, {}, -1);
             w.Add(162, 12, {}, 1);
         },
         false},
        {"on the bottom edge",
         [](BoxWorld& w) {
             w.Add(300, 310);
             w.Add(280, 305);
         },
         false},
        {"under the location button",
         [](BoxWorld& w) {
             w.Add(290, 110);
             w.Add(250, 60);
         },
         true},
        {"on the bottom edge under the scale bar",
         [](BoxWorld& w) {
             w.Add(40, 280);
             w.Add(60, 310);
             w.Add(110, 290);
         },
         true},
        {"under the window",
         [](BoxWorld& w) {
             w.Add(150, 150);
             w.Add(170, 160);
         },
         true},
        {"off the view", [](BoxWorld& w) { w.Add(-120, 150); }, false},
    };
    // One engine at a time: the batches are given again to a new view for each, its last one measured.
    for (size_t k = 0; k < std::size(batches); ++k) {
        SCOPED_TRACE(batches[k].name);
        std::vector<Color32> later;
        {
            BoxWorld w;
            w.Settle();
            for (size_t i = 0; i < k; ++i) {
                batches[i].change(w);
                w.te.StepFrame();
            }
            const int redraws = MapViewProbe::Redraws(*w.map);
            batches[k].change(w);
            w.te.StepFrame();
            EXPECT_FALSE(w.rs.lastFrameWhole()) << "the whole screen drawn again";
            EXPECT_EQ(MapViewProbe::Redraws(*w.map), redraws + (batches[k].underAnOverlay ? 1 : 0))
                << "the kept picture drawn again in full, or not";
            later = w.Screen();
        }
        BoxWorld once;
        for (size_t i = 0; i <= k; ++i) batches[i].change(once);
        once.Settle();
        const std::vector<Color32> atOnce = once.Screen();
        ASSERT_EQ(later.size(), atOnce.size());
        int differing = 0, first = -1;
        for (size_t i = 0; i < later.size(); ++i)
            if (!(later[i] == atOnce[i])) {
                if (first < 0) first = static_cast<int>(i);
                ++differing;
            }
        EXPECT_EQ(differing, 0) << "first at x " << first % kScreen << ", y " << first / kScreen;
    }
}

// A change the canvas cannot bound (here the camera) in the same frame as added markers: the whole map is
// drawn again, with them.
TEST(MapViewMarkerBoxTest, MarkersAddedWithAMoveDrawTheWholeMap) {
    const LatLng to = MapViewport(MapWorld::kSeoul, 14, kRect.width, kRect.height).ToLatLng(170, 150);
    std::vector<Color32> later;
    {
        BoxWorld w;
        w.Settle();
        const int redraws = MapViewProbe::Redraws(*w.map);
        w.Add(100, 100);
        w.map->MoveCamera(to, 14);
        w.Add(120, 120);
        w.te.StepFrame();
        EXPECT_EQ(MapViewProbe::Redraws(*w.map), redraws + 1);
        later = w.Screen();
    }
    BoxWorld once;
    once.Add(100, 100);
    once.map->MoveCamera(to, 14);
    once.Add(120, 120);
    once.Settle();
    EXPECT_TRUE(later == once.Screen());
}
