/*
 * Draws small known scenes, reads pixels back from a render texture or from the screen, and
 * compares them with colours worked out from the layout. The capture tests share CaptureWorld: a
 * target texture is set, a frame is stepped so the view takes its size, a copy of the layout goes
 * under the view, and Render then draws that view into the texture. The remaining tests use a
 * plain RenderWorld to check block copies, reading at the end of a frame, and saving to PNG.
 * Changes to the scene are followed by a stepped frame before pixels are read, and y counts
 * upwards from the lower-left corner throughout.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/engine/Log.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/render/CaptureCamera.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "tests/platform/engine/render/RenderFixture.h"
#include "tests/support/TempDir.h"

using namespace vesko::engine;
using namespace vesko::test::palette;
using vesko::test::RenderWorld;

namespace {

constexpr Color32 kYellow{240, 220, 40, 255};
// Equal to the capture camera's background in CaptureWorld, so a pixel of this value is one that
// nothing was drawn on.
constexpr Color32 kClear{0, 0, 0, 0};

// A screen scaled from the 1080 x 1920 design to 540 x 960, an 800 x 600 layout on it (left half red, right
// half blue, a yellow square in its upper-left corner), and a capture camera whose view sits on the same
// canvas.
struct CaptureWorld : RenderWorld {
    Object* layout;
    Object* captureObject;
    CaptureCamera* capture;
    // Starts at 10 x 10 units and takes the target texture's size once a frame has run with a
    // target set.
    RectTransform* view;

    CaptureWorld() : RenderWorld(540, 960) {
        auto* scaler = canvasObject->AddComponent<CanvasScaler>();
        // No reference resolution is set here, so the scaler's own default gives the factor: 540 /
        // 1080 = 960 / 1920 = 0.5.
        scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        layout = Object::Create("Layout", canvasObject);
        // On the half-scale screen this covers x 50 to 450 and y 500 to 800, well away from the
        // view near the lower-left corner.
        Place(layout, {100, 1000, 800, 600});
        Box("Left", layout, {0, 0, 400, 600}, kRed);
        Box("Right", layout, {400, 0, 400, 600}, kBlue);
        Box("Corner", layout, {0, 500, 100, 100}, kYellow);
        Label("Caption", layout, {500, 100, 300, 100}, "체온 38.5", 60, kWhite);
        captureObject = Object::Create("Capture Camera");
        Camera* cam = captureObject->AddComponent<Camera>();
        cam->SetMainCamera(false);
        // Alpha 0 lets a test tell an empty capture from one with something drawn in it.
        cam->SetBackgroundColor({0, 0, 0, 0});
        capture = captureObject->AddComponent<CaptureCamera>();
        Object* viewObject = Object::Create("View", canvasObject);
        view = Place(viewObject, {50, 50, 10, 10});
        capture->SetView(view);
    }

    // What the capture of a layout does: a copy under the view at the scale, filling it, one frame later.
    void CopyIntoView(float a_fScale) {
        Object* copy = Object::Instantiate(*layout, &view->object());
        RectTransform* rt = RectTransform::Of(*copy);
        copy->SetLocalScale({a_fScale, a_fScale, 1});
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetAnchoredPosition({0, 0});
        // The sizes come after the anchors because they are worked out against the anchors in
        // force at the call; axis 0 is the width, axis 1 the height.
        rt->SetSizeWithCurrentAnchors(0, 800);
        rt->SetSizeWithCurrentAnchors(1, 600);
        te.StepFrame();
    }
};

}  // namespace

TEST(CaptureTest, LayoutRenderedToTextureAtHalfScaleHasItsSizeAndColours) {
    CaptureWorld w;
    auto target = RenderTexture::Create(400, 300, 24);
    w.capture->SetTargetTexture(target);
    // This frame resizes the view from 10 x 10 to the texture's size; without it CopyIntoView
    // would stretch the copy against the old size.
    w.te.StepFrame();
    EXPECT_EQ(w.view->width(), 400) << "the view takes the texture's size";
    w.CopyIntoView(0.5f);

    // ReadPixels takes its source from the active render texture. With none active it reads the
    // screen, as the later tests do, so the setting is put back to null after the read.
    RenderTexture::SetActive(target);
    ASSERT_TRUE(w.capture->Render());
    auto texture = Texture2D::Create(target->width(), target->height(), TextureFormat::RGBA32);
    ASSERT_TRUE(ReadPixels(0, 0, target->width(), target->height(), *texture, 0, 0));
    texture->Apply();
    RenderTexture::SetActive(nullptr);

    EXPECT_EQ(texture->width(), 400);
    EXPECT_EQ(texture->height(), 300);
    struct Point {
        const char* what;
        int x, y;
        Color32 want;
    };
    // Positions are layout units times one half. The yellow square at (0, 500) with side 100 lands
    // on x 0 to 50 and y 250 to 300, so (20, 280) is inside it, (60, 280) is past its right edge
    // and (20, 245) is under its lower edge.
    const Point points[] = {
        {"left half", 20, 20, kRed},         {"left half, top", 150, 230, kRed},
        {"right half", 380, 20, kBlue},      {"right half, top", 220, 280, kBlue},
        {"corner square", 20, 280, kYellow}, {"just right of the corner square", 60, 280, kRed},
        {"just below it", 20, 245, kRed},
    };
    for (const Point& p : points) EXPECT_PIXEL_NEAR(ToColor32(texture->GetPixel(p.x, p.y)), p.want, p.what);
    // The caption's ink lies inside its rectangle at half size (250..400, 50..100) and nowhere else on the
    // right.
    int inside = 0, outside = 0;
    // The scan starts at x = 210 so that blending at the red and blue split near 200 cannot count
    // as ink.
    for (int y = 0; y < 300; ++y)
        for (int x = 210; x < 400; ++x) {
            // Ink is any pixel clearly different from the blue behind it, which takes in the
            // softened edges of the letters. A pixel without ink adds 0 to whichever counter is
            // picked below.
            const bool ink = !RenderWorld::Near(ToColor32(texture->GetPixel(x, y)), kBlue, 40);
            const bool inRect = x >= 250 && y >= 50 && y < 100;
            (ink && inRect ? inside : outside) += ink ? 1 : 0;
        }
    EXPECT_GT(inside, 200) << "the caption is drawn at half size";
    EXPECT_EQ(outside, 0) << "and only inside its half-size rectangle";
    // The split between the halves falls on pixel 200 of 400: 400 layout units times one half.
    EXPECT_PIXEL_NEAR(ToColor32(texture->GetPixel(198, 150)), kRed, "left of the split");
    // The probes at 198 and 201 leave out the two pixels that meet at the split, where the colours
    // may blend.
    EXPECT_PIXEL_NEAR(ToColor32(texture->GetPixel(201, 150)), kBlue, "right of the split");
}

TEST(CaptureTest, ScreenLeavesTheViewOutAndTheCaptureSeesOnlyTheView) {
    CaptureWorld w;
    auto target = RenderTexture::Create(400, 300);
    w.capture->SetTargetTexture(target);
    w.te.StepFrame();
    // On the screen this copy would be halved twice, covering 200 x 150 pixels from (25, 25). The
    // probe at (40, 40) would then be red if the view were drawn there.
    w.CopyIntoView(0.5f);
    // The view is at (50, 50) design units on a half-scale screen: its copy would show at (25, 25) and
    // beyond.
    EXPECT_PIXEL_NEAR(w.At(40, 40), RenderWorld::kBackground, "the copy in the view is not on the screen");
    // Screen pixel (70, 520) is (140, 1040) in design units, which is (40, 40) inside the layout
    // and so in its red half.
    EXPECT_PIXEL_NEAR(w.At(70, 520), kRed, "the original layout is");
    ASSERT_TRUE(w.capture->Render());
    EXPECT_EQ(target->GetPixel(20, 20), kRed) << "the copy is in the texture";
    // Nothing but the view: the original layout sits elsewhere on the canvas and does not reach the texture.
    w.layout->SetActive(false);
    w.te.StepFrame();
    ASSERT_TRUE(w.capture->Render());
    EXPECT_EQ(target->GetPixel(20, 20), kRed);
    // The copy is the view's only child. The frame stepped next is needed because destruction
    // takes effect at the end of a frame.
    Object::Destroy(w.view->object().GetChild(0));
    w.te.StepFrame();
    ASSERT_TRUE(w.capture->Render());
    EXPECT_EQ(target->GetPixel(20, 20), kClear) << "an emptied view renders as the camera's clear colour";
}

TEST(CaptureTest, RenderWithoutTargetOrViewFailsWithALogLine) {
    CaptureWorld w;
    LogCapture log;
    // The world has a view but no target yet, so this reaches the missing-target failure; the next
    // call has a target and no view.
    EXPECT_FALSE(w.capture->Render());
    EXPECT_TRUE(log.Contains("no target texture"));
    w.capture->SetTargetTexture(RenderTexture::Create(10, 10));
    w.capture->SetView(nullptr);
    EXPECT_FALSE(w.capture->Render());
    EXPECT_TRUE(log.Contains("no view"));
    // Sizes that cannot be made, such as a zero width or one of 20000, give a null pointer, so
    // callers have to check the result.
    EXPECT_EQ(RenderTexture::Create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::Create(20000, 10), nullptr);
}

TEST(CaptureTest, ReadPixelsCopiesBlocksFromTheLowerLeftAndRefusesBlocksThatDoNotFit) {
    RenderWorld w(200, 100);
    w.Box("Red", nullptr, {0, 0, 50, 50}, kRed);       // lower left
    w.Box("Blue", nullptr, {150, 50, 50, 50}, kBlue);  // upper right
    w.te.StepFrame();
    auto t = Texture2D::Create(100, 100, TextureFormat::RGB24);
    // The screen's upper-right quarter into the texture's lower-left corner.
    ASSERT_TRUE(ReadPixels(100, 50, 100, 50, *t, 0, 0));
    // Texture pixel (75, 25) comes from screen pixel (175, 75), inside the blue box; (10, 10)
    // comes from (110, 60), which is bare background.
    EXPECT_EQ(ToColor32(t->GetPixel(75, 25)), kBlue);
    EXPECT_EQ(ToColor32(t->GetPixel(10, 10)), RenderWorld::kBackground);
    EXPECT_EQ(ToColor32(t->GetPixel(10, 80)), (Color32{0, 0, 0, 255}))
        << "the rest of the texture is untouched";

    LogCapture log;
    struct Case {
        int x, y, w, h, dx, dy;
        const char* what;
    };
    // Each case breaks one limit: 150 + 100 passes the 200-pixel screen width, and 95 + 10 passes
    // the 100-pixel texture width. A block that does not fit is refused whole, not cut down to the
    // part that fits.
    const Case bad[] = {{150, 0, 100, 10, 0, 0, "source too wide"},
                        {0, -1, 10, 10, 0, 0, "source below"},
                        {0, 0, 10, 10, 95, 0, "destination too narrow"},
                        {0, 0, -5, 10, 0, 0, "negative"}};
    for (const Case& c : bad) {
        EXPECT_FALSE(ReadPixels(c.x, c.y, c.w, c.h, *t, c.dx, c.dy)) << c.what;
    }
    // One error line per refused call, four in all.
    EXPECT_EQ(log.Count(LogLevel::Error, "ReadPixels"), 4);
}

TEST(CaptureTest, ScreenReadBackAtTheEndOfAFrameAndTheSavedPng) {
    RenderWorld w(300, 200);
    w.Box("Red", nullptr, {0, 0, 100, 100}, kRed);
    std::shared_ptr<Texture2D> atEnd;
    Object* reader = Object::Create("Reader");
    // The task is started from Start, which runs inside the stepped frame, so the read happens
    // within the same frame as the drawing.
    struct Reader : Component {
        std::shared_ptr<Texture2D>* out;
        explicit Reader(std::shared_ptr<Texture2D>* a_out) : out(a_out) {}
        void Start() override {
            // The pointer is passed as a parameter because parameters are copied into the
            // coroutine's own frame. A capture would live in the temporary lambda, which is gone
            // by the time the task resumes.
            StartFrameTask([](std::shared_ptr<Texture2D>* a_out) -> FrameTask {
                // Reading before this wait would come ahead of the frame's drawing.
                co_await EndOfFrame{};
                *a_out = ReadScreen(TextureFormat::RGB24);
            }(out));
        }
    };
    reader->AddComponent<Reader>(&atEnd);
    w.te.StepFrame();
    ASSERT_TRUE(atEnd) << "the frame was drawn before the end of the frame";
    EXPECT_EQ(atEnd->format(), TextureFormat::RGB24);
    EXPECT_EQ(atEnd->width(), 300);
    EXPECT_EQ(ToColor32(atEnd->GetPixel(50, 50)), kRed);
    EXPECT_EQ(ToColor32(atEnd->GetPixel(250, 150)), RenderWorld::kBackground);

    vesko::test::TempDir dir;
    ASSERT_TRUE(SaveScreenPng(dir / "frame.png"));
    auto decoded = ImageCodec::DecodeFile(dir / "frame.png");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 300);
    EXPECT_EQ(decoded->height(), 200);
    // PNG stores its rows from the top down, so saving and loading must both turn the picture
    // over. If only one did, (50, 50) would show the background from about y = 149.
    EXPECT_EQ(ToColor32(decoded->GetPixel(50, 50)), kRed) << "lower-left origin survives the file";
    LogCapture log;
    // A missing folder is not created; the save returns false and logs the reason.
    EXPECT_FALSE(SaveScreenPng(dir / "no-such-folder" / "frame.png"));
    EXPECT_TRUE(log.Contains("cannot write"));
}
