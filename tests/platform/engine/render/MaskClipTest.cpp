/*
 * Checks that masks cut their children to the right shape, on the screen and in a view drawn to
 * its own target. The helpers put a hidden mask over a photo that is red on the left and blue on
 * the right, so one pixel tells both whether it got through and from which half. The tests step a
 * frame and probe points picked by their place in or outside a disc of radius 200.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Mask.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using namespace vesko::test::palette;
using vesko::test::Disc;
using vesko::test::RenderWorld;

namespace {

constexpr Color32 kBg = RenderWorld::kBackground;

SpriteHandle Solid(Color32 a_c) {
    auto t = Texture2D::Create(4, 4, TextureFormat::RGBA32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) t->SetPixel(x, y, ToColor(a_c));
    return CreateSprite(*t);
}

// A photo: red on the left half, blue on the right.
SpriteHandle Photo() {
    auto t = Texture2D::Create(32, 32, TextureFormat::RGBA32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) t->SetPixel(x, y, ToColor(x < 16 ? kRed : kBlue));
    return CreateSprite(*t);
}

// A mask over 400 x 400 at (100, 100) with its graphic hidden and a photo filling it.
Image* Avatar(RenderWorld& a_w, SpriteHandle a_maskSprite, Object* a_parent = nullptr,
              Rect a_rect = {100, 100, 400, 400}) {
    // The colour's alpha is 0, yet the tests expect the photo at full strength: the clip takes the
    // sprite's alpha and not the tint's.
    Image* mask = a_w.Box("Avatar", a_parent, a_rect, Color32{255, 255, 255, 0});  // as templates set it
    mask->SetSprite(std::move(a_maskSprite));
    mask->object().AddComponent<Mask>()->SetShowMaskGraphic(false);
    // Placed relative to the mask, so {0, 0} is the mask's own corner.
    Image* photo = a_w.Box("Photo", &mask->object(), {0, 0, a_rect.width, a_rect.height}, kWhite);
    photo->SetSprite(Photo());
    return mask;
}

}  // namespace

TEST(MaskClipTest, AMaskWithASpriteClipsToItsAlphaAndOneWithoutToItsRectangle) {
    struct Case {
        const char* name;
        // A function, so the sprite is made inside the loop, after that case's world exists.
        std::function<SpriteHandle()> sprite;
        bool round;   // the corners are outside the shape
        float alpha;  // what the shape lets through
    };
    const Case cases[] = {
        {"round sprite", [] { return Disc(); }, true, 1},
        {"no sprite: the rectangle", [] { return SpriteHandle{}; }, false, 1},
        {"one opaque colour: the rectangle", [] { return Solid(kWhite); }, false, 1},
        {"half-transparent sprite lets half through",
         [] {
             return Solid(Color32{255, 255, 255, 128});
         },
         false, 128 / 255.f},
    };
    struct Probe {
        int x, y;
        bool corner;
        Color32 photo;
    };
    // The disc's centre is (300, 300): (104, 104) is about 277 away and cut off, (320, 110) about
    // 191 and kept. The photo changes colour at x = 300.
    const Probe probes[] = {
        {104, 104, true, kRed},   {495, 104, true, kBlue},  {104, 495, true, kRed},
        {495, 495, true, kBlue},  {200, 300, false, kRed},  {400, 300, false, kBlue},
        {490, 300, false, kBlue}, {320, 110, false, kBlue}, {110, 300, false, kRed},
    };
    for (const Case& c : cases) {
        RenderWorld w;
        Avatar(w, c.sprite());
        w.te.StepFrame();
        for (const Probe& p : probes) {
            // A cut corner is plain background; elsewhere the photo is blended by the case's
            // alpha, where 1 gives the photo itself and 128 / 255 about half of it.
            const Color32 want = c.round && p.corner ? kBg : RenderWorld::Blend(p.photo, c.alpha, kBg);
            EXPECT_PIXEL_NEAR(
                w.At(p.x, p.y), want,
                std::string(c.name) + " at " + std::to_string(p.x) + ", " + std::to_string(p.y));
        }
        EXPECT_PIXEL_NEAR(w.At(90, 300), kBg, std::string(c.name) + ": nothing outside the rectangle");
        EXPECT_PIXEL_NEAR(w.At(300, 510), kBg, std::string(c.name) + ": nothing outside the rectangle");
    }
}

TEST(MaskClipTest, NestedMasksShowOnlyWhereEveryMaskLetsThrough) {
    RenderWorld w;
    // Two discs of 400 overlapping by half, the inner one a child of the outer; the photo under both.
    Image* outer = w.Box("Outer", nullptr, {100, 100, 400, 400}, kWhite);
    outer->SetSprite(Disc());
    outer->object().AddComponent<Mask>()->SetShowMaskGraphic(false);
    Image* inner = w.Box("Inner", &outer->object(), {200, 0, 400, 400}, kWhite);
    inner->SetSprite(Disc());
    inner->object().AddComponent<Mask>()->SetShowMaskGraphic(false);
    // -200 from the inner box's corner at x = 300 starts the photo at 100, so it spans both discs.
    Image* photo = w.Box("Photo", &inner->object(), {-200, 0, 800, 400}, kWhite);
    photo->SetSprite(Photo());  // red left of x = 500, blue right of it
    // A rect mask inside the inner disc cuts it further.
    Object* strip = Object::Create("Strip", &inner->object());
    // The strip covers rows 100 to 250; its child is 400 high, so anything white above 250 would
    // be a missed cut.
    RenderWorld::Place(strip, {0, 0, 400, 150});
    strip->AddComponent<RectMask2D>();
    Image* low = w.Box("Low", strip, {0, 0, 400, 400}, kWhite);
    low->SetSprite(Solid(kWhite));
    w.te.StepFrame();

    EXPECT_PIXEL_NEAR(w.At(450, 300), kRed, "inside both discs");
    EXPECT_PIXEL_NEAR(w.At(550, 300), kBg, "inside the inner disc only");
    EXPECT_PIXEL_NEAR(w.At(200, 300), kBg, "inside the outer disc only");
    EXPECT_PIXEL_NEAR(w.At(305, 460), kBg, "inside both rectangles but outside the outer disc's curve");
    EXPECT_PIXEL_NEAR(w.At(400, 200), kWhite, "the strip's child inside both discs and the strip");
    EXPECT_PIXEL_NEAR(w.At(400, 280), kRed, "above the strip: the photo again");
    // (310, 200) is about 100 from the outer centre but about 215 from the inner one at (500,
    // 300).
    EXPECT_PIXEL_NEAR(w.At(310, 200), kBg, "the strip's child outside the inner disc's curve");
}

TEST(MaskClipTest, ARenderedViewClipsByTheShapeInItsOwnTarget) {
    RenderWorld w;
    Image* mask = Avatar(w, Disc());
    w.te.StepFrame();
    // The view's own target puts the mask's corner at the origin, not where the screen has it.
    auto target = RenderTexture::Create(400, 400);
    ASSERT_TRUE(target);
    // Cleared to transparent, so alpha 0 at a corner means that nothing was drawn there.
    ASSERT_TRUE(w.rs.RenderView(mask->rectTransform(), *target, Color{0, 0, 0, 0}));
    for (auto [x, y] : {std::pair{3, 3}, {396, 3}, {3, 396}, {396, 396}})
        EXPECT_EQ(target->GetPixel(x, y).a, 0) << "corner " << x << ", " << y << " is outside the disc";
    EXPECT_PIXEL_NEAR(target->GetPixel(100, 200), kRed, "left of the centre");
    EXPECT_PIXEL_NEAR(target->GetPixel(300, 200), kBlue, "right of the centre");
    EXPECT_PIXEL_NEAR(target->GetPixel(210, 5), kBlue, "the disc's lowest row");
    // A disc left at its screen place would be centred on (300, 300) in the target, about 311 from
    // this point, and would cut it off.
    EXPECT_PIXEL_NEAR(target->GetPixel(5, 200), kRed, "the disc's leftmost column");
}
