/*
 * Builds small scenes in a RenderWorld, steps the engine, and then reads single screen pixels or
 * the count of drawn frames. Each test steps after its edits and before it probes. A box is placed
 * from its parent's lower-left corner with y going up, in screen pixels except under the scaled
 * canvas, where the numbers are design units. Colour probes lie well away from the edges of
 * shapes, so that smoothing there does not disturb the comparison.
 */
#include <gtest/gtest.h>

#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Mask.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using namespace vesko::test::palette;
using vesko::test::RenderWorld;

namespace {

// A texture whose left half is one colour and right half another.
std::shared_ptr<Texture2D> Halves(int a_nW, int a_nH, Color32 a_left, Color32 a_right) {
    auto t = Texture2D::Create(a_nW, a_nH, TextureFormat::RGBA32);
    // The integer division puts the seam at column a_nW / 2: at width 8, columns 0 to 3 are left
    // and 4 to 7 right. An odd width gives the right side the extra column.
    for (int y = 0; y < a_nH; ++y)
        for (int x = 0; x < a_nW; ++x) t->SetPixel(x, y, ToColor(x < a_nW / 2 ? a_left : a_right));
    t->Apply();
    return t;
}

}  // namespace

TEST(RenderSystemTest, SmallSceneHasTheExpectedColoursAtChosenPoints) {
    RenderWorld w;
    // Red spans x 100 to 400 and Glass, added later, x 300 to 500. The probe at (350, 200)
    // therefore sees Glass over Red, and the one at (450, 200) sees Glass over the background.
    w.Box("Red", nullptr, {100, 100, 300, 200}, kRed);
    // A white sprite takes the image's colour; a coloured one keeps its own under a white colour.
    auto white = Texture2D::Create2x2({1, 1, 1, 1});
    Image* tinted = w.Box("Tinted", nullptr, {500, 100, 200, 200}, kGreen);
    tinted->SetSprite(CreateSprite(*white));
    // Stretched over 400 pixels from x 100, the sprite has its seam at x 300, far enough from the
    // probes at 150 and 450 that filtering across the seam cannot reach them.
    Image* halves = w.Box("Halves", nullptr, {100, 400, 400, 200}, kWhite);
    halves->SetSprite(CreateSprite(*Halves(8, 4, kRed, kBlue)));
    // Half transparent blue over the red box's right part.
    w.Box("Glass", nullptr, {300, 150, 200, 100}, {kBlue.r, kBlue.g, kBlue.b, 128});
    // A group fades its whole subtree.
    Object* faded = Object::Create("Faded", w.canvasObject);
    RenderWorld::Place(faded, {600, 400, 200, 200});
    // The child is opaque white, so the fading can only come from its parent. In red this gives
    // 255 * 0.25 + 20 * 0.75, about 79, and (79, 94, 109) for the whole pixel.
    faded->AddComponent<CanvasGroup>()->SetAlpha(0.25f);
    w.Box("Inside", faded, {0, 0, 200, 200}, kWhite);
    w.te.StepFrame();

    struct Point {
        const char* what;
        int x, y;
        Color32 want;
    };
    const Point points[] = {
        {"background outside everything", 50, 50, RenderWorld::kBackground},
        {"red box", 150, 150, kRed},
        {"tinted white sprite", 600, 200, kGreen},
        {"left half of a coloured sprite", 150, 500, kRed},
        {"right half of a coloured sprite", 450, 500, kBlue},
        {"half transparent over red", 350, 200, RenderWorld::Blend(kBlue, 128 / 255.f, kRed)},
        {"half transparent over the background", 450, 200,
         RenderWorld::Blend(kBlue, 128 / 255.f, RenderWorld::kBackground)},
        {"faded group", 700, 500, RenderWorld::Blend(kWhite, 0.25f, RenderWorld::kBackground)},
        {"top of the screen", 540, 1910, RenderWorld::kBackground},
    };
    for (const Point& p : points) EXPECT_PIXEL_NEAR(w.At(p.x, p.y), p.want, p.what);
}

TEST(RenderSystemTest, EveryGraphicOfAnObjectDrawsInItsOrderHoweverMany) {
    RenderWorld w;
    // All five images sit on one object and so share its rectangle; only their order decides what
    // shows. Red at 128 over white gives (237, 142, 142), while a lost fourth image would leave
    // red over blue, (125, 45, 125).
    Image* first = w.Box("Stack", nullptr, {100, 100, 200, 200}, kRed);
    // The fifth, half transparent, over the fourth.
    for (Color32 c : {kGreen, kBlue, kWhite, Color32{kRed.r, kRed.g, kRed.b, 128}})
        first->object().AddComponent<Image>()->SetColor(ToColor(c));
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(200, 200), RenderWorld::Blend(kRed, 128 / 255.f, kWhite),
                      "the fifth over the fourth");
}

TEST(RenderSystemTest, CanvasesDrawBySortingOrderThenHierarchyAndMasksClip) {
    RenderWorld w;
    // Three overlapping canvases: the middle one in the hierarchy has the highest order.
    auto makeCanvas = [&](const char* a_name, int a_order, Color32 a_color, float a_x) {
        Object* o = Object::Create(a_name);
        o->AddComponent<Canvas>()->SetSortingOrder(a_order);
        w.Box("Fill", o, {a_x, 100, 300, 300}, a_color);
    };
    // The fills span x 100 to 400, 200 to 500 and 300 to 600, so all three cover the probe at x
    // 350.
    makeCanvas("Low", 0, kRed, 100);
    makeCanvas("High", 5, kGreen, 200);
    makeCanvas("SameAsLowLater", 0, kBlue, 300);
    // A mask shows its child only inside its own rectangle, and hides its graphic when told to.
    Image* maskImage = w.Box("Mask", nullptr, {100, 800, 200, 200}, kWhite);
    maskImage->object().AddComponent<Mask>()->SetShowMaskGraphic(false);
    // The offset is relative to the mask, so Big covers x 0 to 400 and y 700 to 1100 on the
    // screen. Both outside probes lie within it and would be red without clipping.
    w.Box("Big", &maskImage->object(), {-100, -100, 400, 400}, kRed);
    // A rect mask on a plain object clips without any graphic of its own.
    Object* clip = Object::Create("Clip", w.canvasObject);
    RenderWorld::Place(clip, {500, 800, 100, 100});
    clip->AddComponent<RectMask2D>();
    // Wide reaches from x 500 to 900, but the clip ends at 600, which leaves the probe at 700 on
    // the background.
    w.Box("Wide", clip, {0, 0, 400, 100}, kGreen);
    w.te.StepFrame();

    EXPECT_PIXEL_NEAR(w.At(150, 250), kRed, "only the first canvas");
    EXPECT_PIXEL_NEAR(w.At(250, 250), kGreen, "higher order over the first");
    EXPECT_PIXEL_NEAR(w.At(350, 250), kGreen, "higher order over a later canvas of lower order");
    EXPECT_PIXEL_NEAR(w.At(550, 250), kBlue, "a later canvas of the same order over an earlier one");
    EXPECT_PIXEL_NEAR(w.At(150, 850), kRed, "child inside the mask");
    EXPECT_PIXEL_NEAR(w.At(50, 850), RenderWorld::kBackground, "child outside the mask is clipped");
    EXPECT_PIXEL_NEAR(w.At(150, 1050), RenderWorld::kBackground, "child above the mask is clipped");
    EXPECT_PIXEL_NEAR(w.At(550, 850), kGreen, "child inside the rect mask");
    EXPECT_PIXEL_NEAR(w.At(700, 850), RenderWorld::kBackground, "child right of the rect mask is clipped");
}

TEST(RenderSystemTest, UnchangedFrameDoesNotRedrawAndEachKindOfChangeDoes) {
    RenderWorld w;
    Image* box = w.Box("Box", nullptr, {100, 100, 100, 100}, kRed);
    Text* label = w.Label("Label", nullptr, {100, 300, 400, 100}, "hello", 40, kWhite);
    w.te.StepFrames(3);
    const uint64_t settled = w.rs.framesDrawn();
    // Without this, a renderer that never draws would pass the equality check below.
    ASSERT_GE(settled, 1u);
    w.te.StepFrames(10);
    EXPECT_EQ(w.rs.framesDrawn(), settled) << "nothing changed, nothing drawn";

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes run in this order on one world and add up. The box is edited before it is
    // switched off, and the screen size set here is the one checked after the loop.
    const Change changes[] = {
        {"a colour", [&] { box->SetColor(ToColor(kGreen)); }},
        {"a position",
         [&] {
             // The box starts at (100, 100), so this is a real move of 20 pixels.
             box->rectTransform().SetAnchoredPosition({120, 100});
         }},
        {"a text", [&] { label->SetText("world"); }},
        {"the camera background",
         [&] {
             w.camera->SetBackgroundColor({0, 0, 0, 1});
         }},
        {"an object switched off", [&] { box->object().SetActive(false); }},
        {"the screen size", [&] { RenderWorld::SetScreen(w.te.engine(), 540, 960); }},
        {"an input method composition", [&] { w.rs.SetComposition("ㅎ"); }},
    };
    for (const Change& c : changes) {
        // With 4 frames drawn before a change, the next step must make it 5. The three steps after
        // that may add one more draw at most, and the last five none.
        const uint64_t before = w.rs.framesDrawn();
        c.apply();
        w.te.StepFrame();
        EXPECT_EQ(w.rs.framesDrawn(), before + 1) << c.what;
        w.te.StepFrames(3);
        EXPECT_LE(w.rs.framesDrawn(), before + 2) << c.what << ": settles within a frame";
        const uint64_t after = w.rs.framesDrawn();
        w.te.StepFrames(5);
        EXPECT_EQ(w.rs.framesDrawn(), after) << c.what << ": then stays still";
    }
    EXPECT_EQ(w.rs.screenTarget()->width(), 540);
    EXPECT_EQ(w.rs.screenTarget()->height(), 960);
}

TEST(RenderSystemTest, ScaledCanvasDrawsTheDesignAtTheScreenSize) {
    RenderWorld w(432, 768);
    // Both axes shrink by the same factor, 432 / 1080 = 768 / 1920 = 0.4. The 540 x 960 box thus
    // ends at x 216 and y 384, between the probes at 200 and 232 and those at 370 and 400.
    auto* scaler = w.canvasObject->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080, 1920});
    // The lower-left quarter of the 1080 x 1920 design.
    w.Box("Quarter", nullptr, {0, 0, 540, 960}, kRed);
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(200, 370), kRed, "inside the scaled quarter");
    EXPECT_PIXEL_NEAR(w.At(232, 370), RenderWorld::kBackground, "right of it");
    EXPECT_PIXEL_NEAR(w.At(200, 400), RenderWorld::kBackground, "above it");
}

TEST(RenderSystemTest, WithoutACameraOverlayCanvasesStillDrawOnBlack) {
    RenderWorld w;
    // The world's constructor gave this camera a background colour, so black shows that a disabled
    // camera's colour is not used.
    w.camera->SetEnabled(false);
    w.Box("Red", nullptr, {100, 100, 100, 100}, kRed);
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(150, 150), kRed, "overlay canvas");
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_PIXEL_NEAR(w.At(50, 50), (Color32{0, 0, 0, 255}), "no camera clears to black");
}

TEST(RenderSystemTest, CollapsedAndDestroyedGraphicsDrawNothingAndBreakNothing) {
    RenderWorld w;
    Image* flat = w.Box("Flat", nullptr, {100, 100, 100, 100}, kRed);
    // A zero scale gives a matrix with no inverse. Cairo puts a context that receives one into an
    // error state and ignores its later drawing, which would show here as a missing After box.
    flat->object().SetLocalScale({0, 0, 1});
    Image* gone = w.Box("Gone", nullptr, {300, 100, 100, 100}, kRed);
    w.te.StepFrame();
    EXPECT_PIXEL_NEAR(w.At(150, 150), RenderWorld::kBackground, "scaled to nothing");
    // The first frame has already drawn this image, so the test covers removal of a graphic the
    // renderer has met. The pointer gone must not be used from here on.
    Object::Destroy(&gone->object());
    w.Box("After", nullptr, {500, 100, 100, 100}, kGreen);
    w.te.StepFrames(2);
    EXPECT_PIXEL_NEAR(w.At(350, 150), RenderWorld::kBackground, "destroyed");
    EXPECT_PIXEL_NEAR(w.At(550, 150), kGreen, "drawing goes on after a collapsed transform");
}
