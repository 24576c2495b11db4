// A turned picture drawn opaque is put down through a mask bounded to its box on the screen instead of
// span by span: the screen must be the same, byte for byte, in whole and partial frames, under clips and at
// any angle.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/engine/render/Painter.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Mask.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using vesko::test::DifferingPixels;
using vesko::test::RenderWorld;

namespace {

constexpr int kW = 360, kH = 300;

// Detail in every pixel and a transparent ring, so that a sample or a coverage a little off shows.
SpriteHandle Dots(int a_nSize) {
    auto t = Texture2D::Create(a_nSize, a_nSize, TextureFormat::RGBA32);
    for (int y = 0; y < a_nSize; ++y)
        for (int x = 0; x < a_nSize; ++x) {
            const bool ring = (x + y) % 11 < 3;
            t->SetPixel(x, y,
                        ToColor(Color32{static_cast<uint8_t>((x * 29 + y * 7) % 256),
                                        static_cast<uint8_t>((x * 3 + y * 41) % 256),
                                        static_cast<uint8_t>((x * y) % 256),
                                        static_cast<uint8_t>(ring ? 0 : (x % 5 == 0 ? 140 : 255))}));
        }
    return CreateSprite(*t);
}

struct Case {
    const char* what;
    Rect rect;
    float degrees;
    Color32 color;
    bool clipped;  // inside a viewport whose edges are not whole pixels
};

const Case kCases[] = {
    {"turned a little at a fractional place", {20.3f, 30.6f, 70.f, 70.f}, -7.5f, {255, 255, 255, 255}, false},
    {"turned by an eighth", {130.f, 40.f, 60.f, 60.f}, 45.f, {255, 255, 255, 255}, false},
    {"tinted and turned past a quarter", {240.4f, 50.2f, 64.f, 40.f}, 101.f, {200, 120, 40, 255}, false},
    {"reaching over the screen's edge", {320.f, 240.f, 80.f, 80.f}, 30.f, {255, 255, 255, 255}, false},
    {"in a fractional viewport", {40.f, 150.f, 90.f, 90.f}, 200.f, {255, 255, 255, 255}, true},
    {"half transparent", {200.f, 170.f, 60.f, 60.f}, 63.f, {255, 255, 255, 128}, false},
};

struct TurnedWorld : RenderWorld {
    std::vector<Object*> turned;

    TurnedWorld() : RenderWorld(kW, kH) {
        const SpriteHandle dots = Dots(48);
        Box("Under", nullptr, {0, 0, kW, kH}, Color32{90, 140, 60, 255});
        Object* viewport = Object::Create("Viewport", canvasObject);
        Place(viewport, {30.5f, 140.25f, 110.5f, 100.75f});
        viewport->AddComponent<RectMask2D>();
        for (const Case& c : kCases) {
            const Rect inViewport{c.rect.x - 30.5f, c.rect.y - 140.25f, c.rect.width, c.rect.height};
            Image* image =
                Box(c.what, c.clipped ? viewport : nullptr, c.clipped ? inViewport : c.rect, c.color);
            image->SetSprite(dots);
            RectTransform::Ensure(image->object())->SetPivot({0.5f, 0.5f});
            image->object().SetLocalEulerAngles({0, 0, c.degrees});
            turned.push_back(&image->object());
        }
    }
};

// The screen after the first frame and after each step of turning every picture further (partial frames).
std::vector<std::vector<uint8_t>> Screens(bool a_bBounded) {
    Painter::SetBoundedMasks(a_bBounded);
    TurnedWorld w;
    std::vector<std::vector<uint8_t>> screens;
    w.te.StepFrame();
    screens.push_back(w.Pixels());
    for (int step = 1; step <= 3; ++step) {
        for (size_t i = 0; i < w.turned.size(); ++i)
            w.turned[i]->SetLocalEulerAngles({0, 0, kCases[i].degrees - 13.7f * static_cast<float>(step)});
        w.te.StepFrame();
        screens.push_back(w.Pixels());
    }
    Painter::SetBoundedMasks(true);
    return screens;
}

}  // namespace

TEST(TurnedImageTest, ThroughABoundedMaskTheScreenIsWhatSpanBySpanFillingShows) {
    const std::vector<std::vector<uint8_t>> bounded = Screens(true);
    const std::vector<std::vector<uint8_t>> spans = Screens(false);
    ASSERT_EQ(bounded.size(), spans.size());
    for (size_t i = 0; i < bounded.size(); ++i)
        EXPECT_EQ(DifferingPixels(bounded[i], spans[i]), 0) << "screen " << i;
    // The pictures are there at all: the screen is not the fill under them.
    std::vector<uint8_t> under;
    {
        TurnedWorld w;
        for (Object* o : w.turned) o->SetActive(false);
        w.te.StepFrame();
        under = w.Pixels();
    }
    EXPECT_GT(DifferingPixels(bounded.front(), under), 6 * 1000);
}
