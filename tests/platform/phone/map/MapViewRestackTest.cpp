#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/media/Texture2D.h"
#include "platform/phone/map/MapCanvas.h"
#include "tests/platform/phone/map/MapWorld.h"

using namespace vesko::phone;
using vesko::engine::Color32;
using vesko::engine::Texture2D;
using vesko::test::MapWorld;

namespace {

std::shared_ptr<Texture2D> Solid(int a_w, int a_h, Color32 a_c) {
    auto t = Texture2D::Create(a_w, a_h);
    std::vector<Color32> px(static_cast<size_t>(a_w) * a_h, a_c);
    t->SetPixels32(px);
    t->Apply();
    return t;
}

const Color32 kColours[] = {{230, 30, 30, 255}, {30, 160, 60, 200}, {40, 60, 230, 140}};

// A map with a wide see-through circle and a grid of overlapping half see-through squares, so that the
// order of drawing shows in the pixels, under and over the circle's rim and the grid lines.
struct StackWorld : MapWorld {
    std::vector<std::string> ids;
    StackWorld() {
        CircleOptions c;
        c.center = kSeoul;
        c.radiusMetres = 700;  // its rim crosses the grid of markers
        c.fill = Color32{200, 120, 20, 90};
        c.strokeWidth = 3;
        c.strokeColor = {90, 40, 10, 200};
        map->AddCircle(c);
    }
    // Markers of that z-index on a grid of 8 rows from the corner; a step of 1e-3 degrees is about 12
    // pixels at zoom 14, under the 24-pixel squares.
    void Add(int a_nFrom, int a_nTo, float a_fZIndex) {
        for (int i = a_nFrom; i < a_nTo; ++i)
            AddAt({37.522 + (i % 8) * 1e-3, 126.952 + (i / 8) * 1.3e-3}, a_fZIndex);
    }
    void AddAt(LatLng a_at, float a_fZIndex) {
        MarkerOptions o;
        o.position = a_at;
        o.icon = MarkerIcon::FromTexture(Solid(24, 24, kColours[ids.size() % 3]));
        o.alpha = 0.7f;
        o.zIndex = a_fZIndex;
        ids.push_back(map->AddMarker(o));
    }
    // The frame's pixels of the map, alpha left out.
    std::vector<uint32_t> Frame() {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) {
                const Color32 c = MapPixel(x, y);
                pixels.push_back(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
            }
        return pixels;
    }
    // The view drawn by its canvas into a picture of its own at that scale, alpha left out.
    std::vector<uint32_t> Drawn(double a_dScale) {
        const MapCanvas* canvas = MapViewProbe::Root(*map)->GetComponentInChildren<MapCanvas>();
        if (!canvas) return {};
        const int side = static_cast<int>(400 * a_dScale);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
        cairo_t* cr = cairo_create(s);
        cairo_scale(cr, a_dScale, a_dScale);
        canvas->Draw(cr, *map);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        std::vector<uint32_t> pixels;
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pixels.push_back(
                    reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * stride)[x] &
                    0xffffff);
        cairo_surface_destroy(s);
        return pixels;
    }
};

}  // namespace

// Markers added anywhere in the drawing order, or restacked, over a scene already drawn: the view draws
// again only what they cover (on top: only them), and the frame is the one a view given the final markers
// at once draws.
TEST(MapViewRestackTest, ChangesOfTheStackingGiveTheFrameOfAllAtOnce) {
    enum class Drawn { None, OnlyAdded, Part, All };
    struct Case {
        const char* name;
        std::function<void(StackWorld&)> change;
        Drawn drawn;
    };
    // The earlier 48 markers alternate between z-index 0 and 2.
    auto earlier = [](StackWorld& a_w) {
        for (int i = 0; i < 48; ++i) a_w.Add(i, i + 1, i % 2 ? 2.f : 0.f);
    };
    const Case cases[] = {
        {"added on top", [](StackWorld& w) { w.Add(48, 56, 3); }, Drawn::OnlyAdded},
        {"added between", [](StackWorld& w) { w.Add(48, 56, 1); }, Drawn::Part},
        {"added at the bottom", [](StackWorld& w) { w.Add(48, 52, -1); }, Drawn::Part},
        {"added between, overlapping each other on one spot",
         [](StackWorld& w) {
             for (int i = 0; i < 5; ++i) w.AddAt({37.525 + i * 2e-4, 126.955 + i * 2e-4}, 1);
         },
         Drawn::Part},
        {"added between, at both ends of the grid",
         [](StackWorld& w) {
             w.AddAt({37.522, 126.952}, 1);
             w.AddAt({37.529, 126.9585}, 1);
         },
         // One box around both: every marker lies in it.
         Drawn::All},
        {"every earlier one restacked, the same order",
         [](StackWorld& w) {
             for (int i = 0; i < 48; ++i) w.map->SetZIndex(w.ids[i], i % 2 ? 20.f : 10.f);
         },
         Drawn::None},
        {"one raised to the top", [](StackWorld& w) { w.map->SetZIndex(w.ids[18], 5); }, Drawn::Part},
        {"one lowered to the bottom, one added between",
         [](StackWorld& w) {
             w.map->SetZIndex(w.ids[27], -3);
             w.Add(48, 49, 1);
         },
         Drawn::Part},
    };
    // At the screen's scale through the frames, and at twice it (where the icons go through Cairo, not
    // the compositor) through the canvas's own drawing.
    for (const double scale : {1.0, 2.0})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (scale == 1 ? "" : ", at twice the scale"));
            std::vector<uint32_t> later;
            int drawnLater = 0, added = 0;
            {
                StackWorld w;
                earlier(w);
                w.Settle();
                if (scale != 1) w.Drawn(scale);
                const int before = MapViewProbe::MarkersDrawn(*w.map);
                ASSERT_EQ(before, scale == 1 ? 48 : 96);
                c.change(w);
                added = static_cast<int>(w.ids.size()) - 48;
                if (scale == 1) {
                    w.te.StepFrame();
                    later = w.Frame();
                } else {
                    later = w.Drawn(scale);
                }
                drawnLater = MapViewProbe::MarkersDrawn(*w.map) - before;
            }
            StackWorld once;
            earlier(once);
            c.change(once);
            once.Settle();
            const std::vector<uint32_t> atOnce = scale == 1 ? once.Frame() : once.Drawn(scale);
            ASSERT_EQ(later.size(), atOnce.size());
            int differing = 0;
            for (size_t i = 0; i < later.size(); ++i) differing += later[i] != atOnce[i];
            EXPECT_EQ(differing, 0);
            const int all = 48 + added;
            switch (c.drawn) {
                case Drawn::None:
                    EXPECT_EQ(drawnLater, 0);
                    break;
                case Drawn::OnlyAdded:
                    EXPECT_EQ(drawnLater, added);
                    break;
                case Drawn::Part:
                    // Scaled icons go through Cairo, where only a whole drawing is sure to give the same
                    // pixels.
                    if (scale != 1) {
                        EXPECT_EQ(drawnLater, all);
                        break;
                    }
                    EXPECT_GT(drawnLater, 0);
                    EXPECT_LT(drawnLater, all) << "the whole scene drawn again";
                    break;
                case Drawn::All:
                    EXPECT_EQ(drawnLater, all);
                    break;
            }
        }
}

// A restacking that changes the order of the earlier markers among themselves and that the view kept no
// list of (more z-index changes than markers) cannot be bounded: the whole scene is drawn again.
TEST(MapViewRestackTest, AnUnboundedRestackingDrawsTheWholeScene) {
    auto build = [](StackWorld& a_w) {
        for (int i = 0; i < 24; ++i) a_w.Add(i, i + 1, static_cast<float>(i));
    };
    // Twice round, reversing the order: more changes than markers.
    auto reverse = [](StackWorld& a_w) {
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 24; ++i) a_w.map->SetZIndex(a_w.ids[i], static_cast<float>(-i - round));
    };
    std::vector<uint32_t> later;
    int drawnLater = 0;
    {
        StackWorld w;
        build(w);
        w.Settle();
        const int before = MapViewProbe::MarkersDrawn(*w.map);
        reverse(w);
        w.te.StepFrame();
        drawnLater = MapViewProbe::MarkersDrawn(*w.map) - before;
        later = w.Frame();
    }
    StackWorld once;
    build(once);
    reverse(once);
    once.Settle();
    EXPECT_EQ(later, once.Frame());
    EXPECT_EQ(drawnLater, 24);
}
