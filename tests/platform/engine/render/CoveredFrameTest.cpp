#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/PaintedGraphic.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using namespace vesko::test::palette;
using vesko::test::RenderWorld;

namespace {

constexpr int kW = 300, kH = 400;

// A painted graphic that fills its rectangle opaquely with two colours, and says so when asked to.
class Slab : public PaintedGraphic {
public:
    bool covers = true;
    void Paint(cairo_t* a_cr, Rect a_rect, Color a_color) const override {
        cairo_rectangle(a_cr, a_rect.x, a_rect.y, a_rect.width, a_rect.height);
        cairo_set_source_rgba(a_cr, 0.9, 0.6, 0.1, a_color.a);
        cairo_fill(a_cr);
        cairo_rectangle(a_cr, a_rect.x + 10, a_rect.y + 10, a_rect.width / 2, a_rect.height / 3);
        cairo_set_source_rgba(a_cr, 0.1, 0.3, 0.8, a_color.a);
        cairo_fill(a_cr);
    }
    bool CoversRect() const override { return covers; }
};

// A background, a box wholly under the slab, one partly under it, the slab, and a label over it.
struct Screen : RenderWorld {
    Image* under;
    Image* partly;
    Slab* slab;

    Screen() : RenderWorld(kW, kH) {
        Box("Back", nullptr, {0, 0, kW, kH}, Color32{240, 240, 235, 255});
        under = Box("Under", nullptr, {60, 110, 100, 80}, kRed);
        partly = Box("Partly", nullptr, {10, 60, 120, 90}, kGreen);
        Object* o = Object::Create("Slab", canvasObject);
        slab = o->AddComponent<Slab>();
        Place(o, {40, 80, 220, 240});
        Label("Over", nullptr, {60, 200, 180, 40}, "덮개 위 Over", 22, kWhite);
    }
};

}  // namespace

// What an opaque painted graphic covers is not drawn under it, and the screen is the same byte for byte as
// when it is drawn; where the graphic does not cover every pixel of its rectangle (faded, turned, clipped,
// placed by a fraction), what lies below still shows.
TEST(CoveredFrameTest, WhatAnOpaqueGraphicCoversIsLeftOutWithTheSamePixels) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> setup;
        bool underLeftOut;  // the box wholly below is not drawn
    };
    const Case cases[] = {
        {"opaque, on whole pixels", [](Screen&) {}, true},
        {"placed by a fraction",
         [](Screen& s) {
             s.slab->rectTransform().SetAnchoredPosition({40.4f, 80.6f});
         },
         true},
        {"faded",
         [](Screen& s) {
             s.slab->SetColor(Color{1, 1, 1, 0.5f});
         },
         false},
        {"in a faded group", [](Screen& s) { s.slab->object().AddComponent<CanvasGroup>()->SetAlpha(0.7f); },
         false},
        {"turned",
         [](Screen& s) {
             s.slab->object().SetLocalEulerAngles({0, 0, 20});
         },
         false},
        {"under a rectangular mask",
         [](Screen& s) {
             Object* viewport = Object::Create("Viewport", s.canvasObject);
             RenderWorld::Place(viewport, {50, 90, 150, 150});
             viewport->AddComponent<RectMask2D>();
             s.slab->object().SetParent(viewport, false);
         },
         false},
        {"under a round mask",
         [](Screen& s) {
             Image* disc = s.Box("Disc", nullptr, {20, 60, 260, 260}, Color32{255, 255, 255, 0});
             disc->SetSprite(vesko::test::Disc());
             disc->object().AddComponent<Mask>()->SetShowMaskGraphic(false);
             s.slab->object().SetParent(&disc->object(), false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen covered;
        c.setup(covered);
        covered.te.StepFrame();
        Screen plain;
        plain.slab->covers = false;
        c.setup(plain);
        plain.te.StepFrame();
        EXPECT_EQ(covered.Pixels(), plain.Pixels());
        EXPECT_EQ(covered.rs.itemsDrawn() < plain.rs.itemsDrawn(), c.underLeftOut);
    }
}

// A partial frame over a covered part draws the same pixels as a whole one.
TEST(CoveredFrameTest, APartialFrameUnderACoverGivesTheWholeFramesPixels) {
    Screen s;
    s.te.StepFrame();
    s.partly->SetColor(ToColor(kBlue));
    s.te.StepFrame();
    ASSERT_FALSE(s.rs.lastFrameWhole());
    const std::vector<uint8_t> partial = s.Pixels();
    s.rs.SetPartialRedraws(false);
    s.slab->covers = false;
    s.slab->SetVerticesDirty();
    s.te.StepFrame();
    ASSERT_TRUE(s.rs.lastFrameWhole());
    EXPECT_EQ(partial, s.Pixels());
}

namespace {

// A picture of one colour, or of two in halves.
SpriteHandle Picture(int a_nWidth, int a_nHeight, Color32 a_color, Color32 a_right) {
    auto t = Texture2D::Create(a_nWidth, a_nHeight, TextureFormat::RGBA32);
    for (int y = 0; y < a_nHeight; ++y)
        for (int x = 0; x < a_nWidth; ++x) t->SetPixel(x, y, ToColor(x < a_nWidth / 2 ? a_color : a_right));
    return CreateSprite(*t);
}

SpriteHandle Picture(int a_nWidth, int a_nHeight, Color32 a_color) {
    return Picture(a_nWidth, a_nHeight, a_color, a_color);
}

// The background, a box wholly under an image, one partly under it, the image, and a label over it.
struct ImageScreen : RenderWorld {
    Image* under;
    Image* cover;

    ImageScreen() : RenderWorld(kW, kH) {
        Box("Back", nullptr, {0, 0, kW, kH}, Color32{240, 240, 235, 255});
        under = Box("Under", nullptr, {60, 110, 100, 80}, kRed);
        Box("Partly", nullptr, {10, 60, 120, 90}, kGreen);
        cover = Box("Cover", nullptr, {40, 80, 220, 240}, Color32{200, 120, 40, 255});
        Label("Over", nullptr, {60, 200, 180, 40}, "덮개 위 Over", 22, kWhite);
    }
};

}  // namespace

// An image drawn as one opaque fill over its whole rectangle hides what lies wholly below it, even where a
// larger cover (the screen's background) comes before it; the screen is the same byte for byte as when all
// is drawn. An image that leaves pixels of its rectangle open or see-through does not.
TEST(CoveredFrameTest, AnImageOfOneOpaqueFillLeavesOutWhatLiesBelowIt) {
    struct Case {
        const char* name;
        std::function<void(Image&)> setup;
        bool underLeftOut;
    };
    const Color32 kOrange{200, 120, 40, 255};
    const Case cases[] = {
        {"a colour without a picture", [](Image&) {}, true},
        {"a picture of one opaque colour", [&](Image& a_i) { a_i.SetSprite(Picture(8, 8, kOrange)); }, true},
        {"that picture sliced",
         [&](Image& a_i) {
             a_i.SetSprite(Picture(8, 8, kOrange));
             a_i.SetType(Image::Type::Sliced);
         },
         true},
        {"a picture of one see-through colour",
         [](Image& a_i) {
             a_i.SetSprite(Picture(8, 8, Color32{200, 120, 40, 128}));
         },
         false},
        {"a picture of two colours", [&](Image& a_i) { a_i.SetSprite(Picture(8, 8, kOrange, kBlue)); },
         false},
        {"a wide picture of one colour keeping its aspect",
         [&](Image& a_i) {
             a_i.SetSprite(Picture(16, 4, kOrange));
             a_i.SetPreserveAspect(true);
         },
         false},
        {"a picture of one colour filled halfway",
         [&](Image& a_i) {
             a_i.SetSprite(Picture(8, 8, kOrange));
             a_i.SetType(Image::Type::Filled);
             a_i.SetFillAmount(0.5f);
         },
         false},
        {"a faded colour",
         [](Image& a_i) {
             a_i.SetColor(Color{0.8f, 0.5f, 0.2f, 0.6f});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageScreen covered;
        c.setup(*covered.cover);
        covered.te.StepFrame();
        ImageScreen plain;
        plain.rs.SetCoveredSkips(false);
        c.setup(*plain.cover);
        plain.te.StepFrame();
        EXPECT_EQ(covered.Pixels(), plain.Pixels());
        EXPECT_EQ(covered.rs.itemsDrawn() < plain.rs.itemsDrawn(), c.underLeftOut);
    }
}
