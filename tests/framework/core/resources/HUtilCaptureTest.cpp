#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "framework/core/resources/HUtil.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko;
using engine::Color32;
using engine::LogCapture;
using engine::LogLevel;
using vesko::test::RenderWorld;

namespace {

constexpr Color32 kRed{220, 30, 30, 255};
constexpr Color32 kBlue{30, 60, 220, 255};
constexpr Color32 kYellow{240, 220, 40, 255};

// A 540 x 960 screen showing the 1080 x 1920 design at half scale, with a 400 x 300 panel (design units,
// anchored and pivoted at its lower-left corner) at (100, 200): left half red, right half blue, a yellow
// square in its upper-left corner.
struct CaptureWorld : RenderWorld {
    engine::CanvasScaler* scaler;
    engine::RectTransform* panel;

    CaptureWorld() : RenderWorld(540, 960) {
        scaler = canvasObject->AddComponent<engine::CanvasScaler>();
        scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        engine::Object* o = engine::Object::Create("Panel", canvasObject);
        panel = Place(o, {100, 200, 400, 300});
        Box("Left", o, {0, 0, 200, 300}, kRed);
        Box("Right", o, {200, 0, 200, 300}, kBlue);
        Box("Corner", o, {0, 250, 50, 50}, kYellow);
    }
};

Color32 At(const engine::Texture2D& a_texture, int a_nX, int a_nY) {
    return engine::ToColor32(a_texture.GetPixel(a_nX, a_nY));
}

}  // namespace

TEST(HUtilCaptureTest, CapturesTheScreenPixelsUnderTheRectangleAtTheCanvasScale) {
    CaptureWorld w;
    w.te.StepFrame();
    ASSERT_FLOAT_EQ(w.scaler->object().localScale().x, 0.5f);
    const auto texture = HUtil::CaptureRectTransform(w.panel, w.scaler);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->format(), engine::TextureFormat::RGBA32);
    EXPECT_EQ(texture->width(), 200);
    EXPECT_EQ(texture->height(), 150);
    EXPECT_PIXEL_NEAR(At(*texture, 5, 5), kRed, "lower left");
    EXPECT_PIXEL_NEAR(At(*texture, 195, 5), kBlue, "lower right");
    EXPECT_PIXEL_NEAR(At(*texture, 5, 145), kYellow, "upper left");
    EXPECT_PIXEL_NEAR(At(*texture, 30, 145), kRed, "beside the corner");
    EXPECT_PIXEL_NEAR(At(*texture, 195, 145), kBlue, "upper right");
}

TEST(HUtilCaptureTest, AnAreaOffTheScreenOrAScreenNotDrawnGivesNone) {
    CaptureWorld w;
    {
        LogCapture log;
        EXPECT_FALSE(HUtil::CaptureRectTransform(w.panel, w.scaler)) << "nothing drawn yet";
        EXPECT_GE(log.Count(LogLevel::Error, "HUtil.CaptureRectTransform"), 1);
    }
    w.te.StepFrame();
    struct Case {
        const char* name;
        engine::Rect rect;
    };
    const Case cases[] = {
        {"left of the screen", {-100, 200, 400, 300}},
        {"above the screen", {100, 1700, 400, 300}},
        {"larger than the screen", {0, 0, 1200, 300}},
    };
    for (const auto& c : cases) {
        RenderWorld::Place(&w.panel->object(), c.rect);
        w.te.StepFrame();
        LogCapture log;
        EXPECT_FALSE(HUtil::CaptureRectTransform(w.panel, w.scaler)) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error, "outside the target"), 1) << c.name;
    }
    RenderWorld::Place(&w.panel->object(), {0, 0, 1080, 1920});
    w.te.StepFrame();
    const auto whole = HUtil::CaptureRectTransform(w.panel, w.scaler);
    ASSERT_TRUE(whole) << "the whole screen";
    EXPECT_EQ(whole->width(), 540);
    LogCapture log;
    EXPECT_FALSE(HUtil::CaptureRectTransform(nullptr, w.scaler));
    EXPECT_FALSE(HUtil::CaptureRectTransform(w.panel, nullptr));
}

// The copy of the block and the sprite made of it (on another thread, as the chart's still picture is) hold
// the pixels of the one-step read-back, wherever the area lies; where that gives none, so do they.
TEST(HUtilCaptureTest, TheTwoStepCaptureHoldsThePixelsOfTheReadBack) {
    CaptureWorld w;
    {
        LogCapture log;
        EXPECT_FALSE(HUtil::CopyRectTransform(w.panel, w.scaler)) << "nothing drawn yet";
        EXPECT_GE(log.Count(LogLevel::Error, "HUtil.CopyRectTransform"), 1);
    }
    struct Case {
        const char* name;
        engine::Rect rect;
        bool read;
    };
    const Case cases[] = {
        {"inside", {100, 200, 400, 300}, true},
        {"odd size at the corner", {0, 0, 333, 77}, true},
        {"the whole screen", {0, 0, 1080, 1920}, true},
        {"left of the screen", {-100, 200, 400, 300}, false},
        {"above the screen", {100, 1700, 400, 300}, false},
        {"empty", {100, 200, 0, 300}, false},
    };
    for (const auto& c : cases) {
        RenderWorld::Place(&w.panel->object(), c.rect);
        w.te.StepFrame();
        LogCapture log;
        const HUtil::Texture texture = HUtil::CaptureRectTransform(w.panel, w.scaler);
        const std::shared_ptr<engine::RenderTexture> block = HUtil::CopyRectTransform(w.panel, w.scaler);
        ASSERT_EQ(static_cast<bool>(texture), c.read) << c.name;
        ASSERT_EQ(static_cast<bool>(block), c.read) << c.name;
        if (!c.read) continue;
        engine::SpriteHandle sprite;
        std::thread([&] { sprite = HUtil::BlockToSprite(*block); }).join();
        const engine::SpriteHandle read = HUtil::Texture2DToSprite(texture);
        ASSERT_TRUE(sprite && read) << c.name;
        EXPECT_EQ(sprite->width, read->width) << c.name;
        EXPECT_EQ(sprite->height, read->height) << c.name;
        EXPECT_EQ(sprite->pivot.x, read->pivot.x) << c.name;
        EXPECT_EQ(sprite->pivot.y, read->pivot.y) << c.name;
        EXPECT_TRUE(sprite->pixels->rgba == read->pixels->rgba) << c.name;
    }
    LogCapture log;
    EXPECT_FALSE(HUtil::CopyRectTransform(nullptr, w.scaler));
    EXPECT_FALSE(HUtil::CopyRectTransform(w.panel, nullptr));
}
