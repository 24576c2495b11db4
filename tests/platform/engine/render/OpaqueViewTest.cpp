// Opaque pictures are put down as copies where Cairo would blend them: the screen must be what blending every
// picture shows, whole frames and partial ones, whatever the picture's place, size, kind, clip or turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/engine/render/Painter.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Mask.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using vesko::test::RenderWorld;

namespace {

constexpr int kW = 420, kH = 300;

// Detail in every pixel; with a_bHole one pixel, in the last row, lets what is under it show through.
SpriteHandle Photo(int a_nW, int a_nH, bool a_bHole, SpriteBorder a_border = {}) {
    auto t = Texture2D::Create(a_nW, a_nH, TextureFormat::RGBA32);
    for (int y = 0; y < a_nH; ++y)
        for (int x = 0; x < a_nW; ++x) {
            // Texture row 0 is the sprite's last row, so in a 64 x 48 photo the hole is the third
            // pixel from the end: a scan that stops early takes the picture for opaque.
            const bool hole = a_bHole && y == 0 && x == a_nW - 3;
            t->SetPixel(
                x, y,
                ToColor(Color32{static_cast<uint8_t>((x * 37 + y * 11) % 256),
                                static_cast<uint8_t>((x * 5 + y * 53) % 256),
                                static_cast<uint8_t>((x * y) % 256), static_cast<uint8_t>(hole ? 90 : 255)}));
        }
    return CreateSprite(*t, {0, 0, static_cast<float>(a_nW), static_cast<float>(a_nH)}, {0.5f, 0.5f}, "photo",
                        a_border);
}

// Rows give the members by position, and those after rect have defaults, so a row stops at the
// last one it changes.
struct Case {
    const char* what;
    // In canvas coordinates, also for pictures inside the viewport or the mask; the code that
    // places them subtracts the parent's corner.
    Rect rect;
    Image::Type type = Image::Type::Simple;
    bool hole = false;
    float degrees = 0;
    bool clipped = false;  // inside a viewport of fractional edges
    bool masked = false;   // inside a mask of a round picture
    Color32 color{255, 255, 255, 255};
};

// The order counts: images are kept at the same index, and Screens moves rows 0, 2, 4 and so on
// while the others stay still. A row put in between changes which pictures move.
const Case kCases[] = {
    {"pixel for pixel on whole pixels", {10, 10, 64, 48}},
    {"pixel for pixel at a fractional place", {90.5f, 10.25f, 64, 48}},
    {"with a pixel that is not opaque", {170, 10, 64, 48}, Image::Type::Simple, true},
    {"enlarged", {250.3f, 10.6f, 137.4f, 91.7f}},
    {"enlarged on whole pixels", {10, 70, 128, 96}},
    {"enlarged, with a pixel that is not opaque", {150, 70, 128, 96}, Image::Type::Simple, true},
    {"reduced a little", {290.5f, 110.25f, 52, 40}},
    {"reduced to a third", {350, 110, 21, 16}},
    {"tinted", {10, 180, 64, 48}, Image::Type::Simple, false, 0, false, false, {200, 120, 40, 255}},
    {"half transparent",
     {80, 180, 64, 48},
     Image::Type::Simple,
     false,
     0,
     false,
     false,
     {255, 255, 255, 128}},
    {"sliced and stretched", {150.4f, 180.6f, 130, 57.3f}, Image::Type::Sliced},
    {"tiled", {290, 140, 110, 70}, Image::Type::Tiled},
    {"turned", {320, 230, 64, 48}, Image::Type::Simple, false, 27},
    {"across a viewport's fractional edge", {20, 235, 90, 50}, Image::Type::Simple, false, 0, true},
    {"inside a round mask", {150, 240, 80, 50}, Image::Type::Simple, false, 0, false, true},
};

struct OpaqueWorld : RenderWorld {
    // images[i] shows kCases[i]; Screens relies on that pairing.
    std::vector<Image*> images;
    Object* raw = nullptr;

    OpaqueWorld() : RenderWorld(kW, kH) {
        // An opaque ground under the pictures, so a see-through pixel wrongly copied would differ
        // from the blended one.
        Box("Under", nullptr, {0, 0, kW, kH}, Color32{90, 140, 60, 255});
        const SpriteHandle photo = Photo(64, 48, false, {9, 7, 9, 7});
        const SpriteHandle holed = Photo(64, 48, true);
        Object* viewport = Object::Create("Viewport", canvasObject);
        Place(viewport, {30.5f, 230.25f, 60.5f, 40.75f});
        viewport->AddComponent<RectMask2D>();
        Image* mask = Box("Mask", nullptr, {140.5f, 235.5f, 100, 60}, Color32{255, 255, 255, 255});
        mask->SetSprite(vesko::test::Disc(40));
        mask->object().AddComponent<Mask>()->SetShowMaskGraphic(false);
        for (const Case& c : kCases) {
            Rect r = c.rect;
            Object* parent = nullptr;
            // Turns canvas coordinates into the viewport's: 20 - 30.5 = -10.5, so the picture
            // starts left of the viewport, and at 110 it ends past the viewport's right edge at
            // 91. The numbers repeat those the viewport is placed with and have to change with
            // them.
            if (c.clipped) r.x -= 30.5f, r.y -= 230.25f, parent = viewport;
            if (c.masked) r.x -= 140.5f, r.y -= 235.5f, parent = &mask->object();
            Image* image = Box(c.what, parent, r, c.color);
            image->SetSprite(c.hole ? holed : photo);
            image->SetType(c.type);
            if (c.degrees != 0) {
                // The turn goes about the pivot, so the pivot is put at the centre before the
                // angle is set.
                RectTransform::Ensure(image->object())->SetPivot({0.5f, 0.5f});
                image->object().SetLocalEulerAngles({0, 0, c.degrees});
            }
            images.push_back(image);
        }
        raw = Object::Create("Raw", canvasObject);
        Place(raw, {240.5f, 240, 70, 50});
        auto* rawImage = raw->AddComponent<RawImage>();
        rawImage->SetTexture(photo);
        // From -0.25 to 1.25: a quarter of the photo is repeated on either side.
        rawImage->SetUvRect({-0.25f, 0, 1.5f, 1});  // repeats past its edges
    }
};

// The first frame, then partial frames as pictures move by fractions and whole pixels.
std::vector<std::vector<uint8_t>> Screens(bool a_bViews) {
    // A switch outside the world, so it is set before the world draws, and turned on again at the
    // end for whatever runs next.
    Painter::SetOpaqueViews(a_bViews);
    OpaqueWorld w;
    std::vector<std::vector<uint8_t>> screens;
    w.te.StepFrame();
    screens.push_back(w.Pixels());
    for (int step = 1; step <= 2; ++step) {
        for (size_t i = 0; i < w.images.size(); i += 2) {
            // Starts from the table's place again, so shifts do not add up: row 0 goes from (10,
            // 10) to (10.375, 11) and then (10.75, 12).
            Rect r = kCases[i].rect;
            if (kCases[i].clipped) r.x -= 30.5f, r.y -= 230.25f;
            if (kCases[i].masked) r.x -= 140.5f, r.y -= 235.5f;
            RenderWorld::Place(&w.images[i]->object(), {r.x + 0.375f * step, r.y + step, r.width, r.height});
        }
        w.te.StepFrame();
        screens.push_back(w.Pixels());
    }
    Painter::SetOpaqueViews(true);
    return screens;
}

}  // namespace

TEST(OpaqueViewTest, CopyingOpaquePicturesShowsWhatBlendingThemShows) {
    const std::vector<std::vector<uint8_t>> copied = Screens(true);
    const std::vector<std::vector<uint8_t>> blended = Screens(false);
    ASSERT_EQ(copied.size(), blended.size());
    for (size_t i = 0; i < copied.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "whole frame" : "partial frame");
        // No tolerance: a single pixel that differs is a failure.
        EXPECT_EQ(vesko::test::DifferingPixels(copied[i], blended[i]), 0);
    }
}

TEST(OpaqueViewTest, APictureKnowsItsOpacityFromItsMakingAndIsNotLookedAtAgainWhenDrawn) {
    RenderWorld w(kW, kH);
    w.Box("Under", nullptr, {0, 0, kW, kH}, Color32{90, 140, 60, 255});
    w.Box("Opaque", nullptr, {10, 10, 64, 48}, Color32{255, 255, 255, 255})->SetSprite(Photo(64, 48, false));
    w.Box("Holed", nullptr, {100, 10, 64, 48}, Color32{255, 255, 255, 255})->SetSprite(Photo(64, 48, true));
    // Read after both sprites are made, so looking at their pixels at that time does not count;
    // the frame itself may add nothing.
    const int before = Painter::OpacityScans();
    w.te.StepFrame();
    EXPECT_EQ(Painter::OpacityScans(), before) << "pictures drawn pixel for pixel were scanned for opacity";
}
