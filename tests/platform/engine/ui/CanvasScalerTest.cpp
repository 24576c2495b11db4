/*
 * Checks that CanvasScaler turns screen size, reference resolution and match value into the
 * canvas's scale factor, and that rectangles follow. The canvas is measured in units, pixels
 * divided by scale, while world corners are in pixels. One test runs a table of fixed sizes; the
 * other changes the screen under an existing layout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/ui/CanvasScaler.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

TEST(CanvasScalerTest, ScaleWithScreenSizeMatchTable) {
    struct Case {
        int width, height;
        float match;
        float scale;
    };
    // Match 0 takes the width ratio and match 1 the height ratio. For 1080 by 2160 these are 1080
    // / 1080 = 1 and 2160 / 1920 = 1.125; match 0.5 gives their geometric mean, the square root of
    // 1.125.
    const Case cases[] = {
        {1080, 2160, 0, 1},
        {1080, 2160, 1, 1.125f},
        {1080, 2160, 0.5f, std::sqrt(1.125f)},
        {1536, 2048, 0, 1536 / 1080.f},
        {1536, 2048, 1, 2048 / 1920.f},
        {1536, 2048, 0.5f, 1.2316822f},
        {1080, 1920, 0, 1},
        {1080, 1920, 1, 1},
        {1080, 1920, 0.5f, 1},
    };
    for (const auto& c : cases) {
        const std::string name =
            std::to_string(c.width) + " x " + std::to_string(c.height) + ", match " + std::to_string(c.match);
        UiWorld w;
        w.ui.SetScreenSize(c.width, c.height);
        Canvas* canvas = MakeCanvas("Canvas");
        auto* scaler = canvas->object().AddComponent<CanvasScaler>();
        scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({1080, 1920});
        scaler->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << name;
        RectTransform& rt = canvas->rectTransform();
        // At 1080 by 2160 with match 1 the canvas measures 960 by 1920 units.
        EXPECT_NEAR(rt.width(), c.width / c.scale, 1e-2f) << name;
        EXPECT_NEAR(rt.height(), c.height / c.scale, 1e-2f) << name;
        // A stretched child covers the screen exactly, in pixels.
        RectTransform* full = MakeRect(&canvas->object(), "Full", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
        Vec3 corners[4];
        full->GetWorldCorners(corners);
        // Corner 0 is the bottom left and corner 2 the top right.
        EXPECT_NEAR(corners[0].x, 0, 1e-2f) << name;
        EXPECT_NEAR(corners[0].y, 0, 1e-2f) << name;
        EXPECT_NEAR(corners[2].x, c.width, 1e-2f) << name;
        EXPECT_NEAR(corners[2].y, c.height, 1e-2f) << name;
    }
}

TEST(CanvasScalerTest, ScreenChangesReachTheCanvasAtTheNextLayoutPass) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->object().AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    RectTransform* header = MakeRect(&canvas->object(), "Header", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 200});
    w.ui.StepFrame();
    EXPECT_FLOAT_EQ(header->width(), 1080);

    // Two size changes arrive before the next frame, and the layout has to reflect the last one.
    w.ui.SetScreenSize(1080, 2160);
    scaler->SetMatchWidthOrHeight(1);
    w.ui.SetScreenSize(1536, 2048);
    w.ui.StepFrame();
    EXPECT_NEAR(canvas->scaleFactor(), 2048 / 1920.f, 1e-4f);
    // The scale is 2048 / 1920, so the 1536 pixels of width become 1440 units.
    EXPECT_NEAR(header->width(), 1440, 1e-2f) << "stretched children follow the new canvas size";
    Vec3 corners[4];
    header->GetWorldCorners(corners);
    EXPECT_NEAR(corners[1].y, 2048, 1e-2f) << "the header stays at the top of the screen";

    scaler->SetEnabled(false);
    // Read without stepping a frame, so disabling the scaler must reset the factor at once.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1)
        << "without its scaler the canvas is drawn at one pixel per unit";
}
