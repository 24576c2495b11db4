#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/media/Texture2D.h"
#include "platform/phone/map/MapBaseLayer.h"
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
        c.radiusMetres = 900;
        c.fill = Color32{200, 120, 20, 90};
        c.strokeWidth = 3;
        c.strokeColor = {90, 40, 10, 200};
        map->AddCircle(c);
    }
    void Settle() {
        MapBaseLayer::WaitLoaded(te.engine().resources());
        te.StepFrames(2);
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
    std::vector<Color32> Frame() {
        std::vector<Color32> pixels;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) pixels.push_back(MapPixel(x, y));
        return pixels;
    }
};

int Differing(const std::vector<Color32>& a_a, const std::vector<Color32>& a_b) {
    int n = 0;
    for (size_t i = 0; i < a_a.size() && i < a_b.size(); ++i)
        n += a_a[i].r != a_b[i].r || a_a[i].g != a_b[i].g || a_a[i].b != a_b[i].b;
    return n + static_cast<int>(a_a.size() > a_b.size() ? a_a.size() - a_b.size() : a_b.size() - a_a.size());
}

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
    for (const Case& c : cases) {
        std::vector<Color32> later;
        int drawnLater = 0, added = 0;
        {
            StackWorld w;
            earlier(w);
            w.Settle();
            const int before = MapViewProbe::MarkersDrawn(*w.map);
            ASSERT_EQ(before, 48) << c.name;
            c.change(w);
            added = static_cast<int>(w.ids.size()) - 48;
            w.te.StepFrame();
            drawnLater = MapViewProbe::MarkersDrawn(*w.map) - before;
            later = w.Frame();
        }
        StackWorld once;
        earlier(once);
        c.change(once);
        once.Settle();
        EXPECT_EQ(Differing(later, once.Frame()), 0) << c.name;
        const int all = 48 + added;
        switch (c.drawn) {
            case Drawn::None:
                EXPECT_EQ(drawnLater, 0) << c.name;
                break;
            case Drawn::OnlyAdded:
                EXPECT_EQ(drawnLater, added) << c.name;
                break;
            case Drawn::Part:
                EXPECT_GT(drawnLater, 0) << c.name;
                EXPECT_LT(drawnLater, all) << c.name << ": the whole scene drawn again";
                break;
            case Drawn::All:
                EXPECT_EQ(drawnLater, all) << c.name;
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
    std::vector<Color32> later;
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
    EXPECT_EQ(Differing(later, once.Frame()), 0);
    EXPECT_EQ(drawnLater, 24);
}
