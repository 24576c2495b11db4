#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/resources/HUtil.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"
#include "tests/framework/core/resources/ImageTestUtil.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko;
using engine::Color32;
using engine::LogCapture;
using engine::LogLevel;
using engine::Texture2D;
using vesko::test::PatternTexture;
using Texture = HUtil::Texture;

namespace {

Color32 At(const Texture2D& a_texture, int a_nX, int a_nY) {
    return engine::ToColor32(a_texture.GetPixel(a_nX, a_nY));
}

// The sprite's pixel in its own rows (top row first).
Color32 SpritePixel(const engine::Sprite& a_sprite, int a_nX, int a_nRowFromTop) {
    const uint8_t* p =
        a_sprite.pixels->rgba.data() + (static_cast<size_t>(a_nRowFromTop) * a_sprite.width + a_nX) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(HUtilVisualTest, AutoResizeTextureFitsInPlaceWithTheAspectKept) {
    vesko::test::TestEngine te;
    struct Case {
        const char* name;
        float maxWidth, maxHeight;
        bool none;
        int width, height;
    };
    const Case cases[] = {
        {"width limit", 400, 0, false, 400, 200},
        {"height limit", 0, 100, false, 200, 100},
        {"both, the height binds last", 400, 100, false, 200, 100},
        {"fits already", 2000, 2000, false, 1000, 500},
        {"negative is no limit", -1, 250, false, 500, 250},
        {"no limits", 0, 0, true, 0, 0},
        {"truncated", 333, 0, false, 333, 166},
    };
    for (const auto& c : cases) {
        const Texture source = PatternTexture(1000, 500);
        const uint64_t version = source->version();
        const Texture out = HUtil::AutoResizeTexture(source, c.maxWidth, c.maxHeight);
        if (c.none) {
            EXPECT_FALSE(out) << c.name;
            continue;
        }
        ASSERT_EQ(out, source) << c.name << ": the same texture";
        EXPECT_EQ(out->width(), c.width) << c.name;
        EXPECT_EQ(out->height(), c.height) << c.name;
        EXPECT_EQ(out->version() != version, c.width != 1000) << c.name;
    }
    LogCapture log;
    EXPECT_FALSE(HUtil::AutoResizeTexture(nullptr));
    EXPECT_FALSE(HUtil::AutoResizeTexture(PatternTexture(1000, 1), 10, 0)) << "a height of 0 cannot be made";
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

// Large shrinks average whole blocks: transparent pixels do not darken the colour, and every source pixel
// counts, odd edges included.
TEST(HUtilVisualTest, AutoResizeTextureAveragesWithoutDarkFringes) {
    vesko::test::TestEngine te;
    const Texture half = Texture2D::Create(8, 4, engine::TextureFormat::RGBA32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            half->SetPixel(x, y, x % 2 ? engine::Color{1, 0, 0, 1} : engine::Color{0, 0, 0, 0});
    ASSERT_TRUE(HUtil::AutoResizeTexture(half, 2, 0));
    ASSERT_EQ(half->width(), 2);
    EXPECT_EQ(At(*half, 1, 0), (Color32{255, 0, 0, 128}));

    struct Case {
        const char* name;
        int width, height;
        engine::TextureFormat format;
        float limit;
    };
    const Case cases[] = {
        {"grey, odd sides", 9, 7, engine::TextureFormat::R8, 2},
        {"colour, power of two", 1024, 1024, engine::TextureFormat::RGB24, 256},
        {"colour, 2.5 times", 1000, 500, engine::TextureFormat::RGB24, 400},
        {"alpha only", 6, 6, engine::TextureFormat::Alpha8, 3},
    };
    for (const auto& c : cases) {
        const Texture flat = Texture2D::Create(c.width, c.height, c.format);
        for (auto& b : flat->rawData()) b = 200;
        const Texture out = HUtil::AutoResizeTexture(flat, c.limit, c.limit);
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(out->format(), c.format) << c.name;
        EXPECT_LE(std::max(out->width(), out->height()), static_cast<int>(c.limit)) << c.name;
        for (uint8_t b : out->rawData()) ASSERT_EQ(b, 200) << c.name << ": a flat picture stays flat";
    }
}

TEST(HUtilVisualTest, CropsReadFromTheLowerLeftCornerAndRefuseBlocksOutside) {
    vesko::test::TestEngine te;
    const Texture source = PatternTexture(6, 4, 9);
    const Texture crop = HUtil::CropTexture(source, {1.9f, 0, 2.5f, 2});
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->format(), engine::TextureFormat::RGBA32);
    EXPECT_EQ(crop->width(), 2);
    EXPECT_EQ(crop->height(), 2);
    EXPECT_EQ(At(*crop, 0, 0), (Color32{1, 0, 9, 255})) << "x truncated to 1, y 0 is the bottom row";
    EXPECT_EQ(At(*crop, 1, 1), (Color32{2, 1, 9, 255}));

    struct Case {
        const char* name;
        engine::Rect rect;
    };
    const Case outside[] = {
        {"past the right edge", {5, 0, 2, 2}}, {"past the top", {0, 3, 1, 2}},
        {"negative x", {-1, 0, 2, 2}},         {"empty", {0, 0, 0, 2}},
        {"huge", {1, 1, 3e9f, 3e9f}},          {"whole plus one", {0, 0, 7, 4}},
    };
    for (const auto& c : outside) {
        LogCapture log;
        EXPECT_FALSE(HUtil::CropTexture(source, c.rect)) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error, "leaves the texture"), 1) << c.name;
    }
    EXPECT_TRUE(HUtil::CropTexture(source, {0, 0, 6, 4})) << "the whole texture";
    EXPECT_FALSE(HUtil::CropTexture(nullptr, {0, 0, 1, 1}));
}

TEST(HUtilVisualTest, ThumbnailTexturesAreTheCentredSquareOfTheFittedTexture) {
    vesko::test::TestEngine te;
    const Texture small = PatternTexture(7, 4);
    const Texture square = HUtil::CreateThumbnailTexture(small, 100);
    ASSERT_TRUE(square);
    EXPECT_NE(square, small) << "a new texture";
    EXPECT_EQ(square->width(), 4);
    EXPECT_EQ(square->height(), 4);
    EXPECT_EQ(At(*square, 0, 0), (Color32{1, 0, 0, 255})) << "x = 7 / 2 - 4 / 2 = 1";

    const Texture tall = PatternTexture(500, 1000);
    const Texture fitted = HUtil::CreateThumbnailTexture(tall, 512);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->width(), 256);
    EXPECT_EQ(tall->height(), 512) << "the source was fitted in place";
    EXPECT_FALSE(HUtil::CreateThumbnailTexture(PatternTexture(4, 4), 0));
}

TEST(HUtilVisualTest, SpritesCoverTheWholeTextureAndShareUnchangedPixels) {
    vesko::test::TestEngine te;
    const Texture texture = PatternTexture(3, 2, 5);
    const engine::SpriteHandle a = HUtil::Texture2DToSprite(texture);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width, 3);
    EXPECT_EQ(a->height, 2);
    EXPECT_EQ(a->pivot.x, 0.5f);
    EXPECT_EQ(a->pivot.y, 0.5f);
    EXPECT_EQ(SpritePixel(*a, 2, 0), (Color32{2, 1, 5, 255}))
        << "the texture's top row is the sprite's first";
    EXPECT_EQ(SpritePixel(*a, 0, 1), (Color32{0, 0, 5, 255}));

    const engine::SpriteHandle b = HUtil::Texture2DToSprite(texture);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->pixels, b->pixels);

    texture->SetPixel(0, 0, {1, 1, 1, 1});
    texture->Apply();
    const engine::SpriteHandle c = HUtil::Texture2DToSprite(texture);
    EXPECT_NE(c->pixels, a->pixels) << "an applied change makes new pixels";
    EXPECT_EQ(SpritePixel(*c, 0, 1), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(SpritePixel(*a, 0, 1), (Color32{0, 0, 5, 255})) << "older sprites keep theirs";

    const engine::SpriteHandle empty = HUtil::GetEmptySprite();
    const engine::SpriteHandle red = HUtil::GetFilledSprite({1, 0, 0, 1});
    EXPECT_NE(empty, HUtil::GetEmptySprite()) << "a new sprite each time";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SpritePixel(*empty, i % 2, i / 2), (Color32{0, 0, 0, 0}));
        EXPECT_EQ(SpritePixel(*red, i % 2, i / 2), (Color32{255, 0, 0, 255}));
    }
    EXPECT_EQ(red->width, 2);
    LogCapture log;
    EXPECT_FALSE(HUtil::Texture2DToSprite(nullptr));
}

TEST(HUtilVisualTest, RayToGUIObjectsAsksTheCanvasRaycasterTopmostFirst) {
    using namespace vesko::test::ui;
    UiWorld w;
    Canvas* screen = MakeCanvas("Screen");
    MakeImage(&screen->object(), "Back", {0, 0}, {1080, 1920});
    MakeImage(&screen->object(), "Button", {0, 0}, {200, 100});
    Canvas* other = MakeCanvas("Other", 5);
    MakeImage(&other->object(), "Elsewhere", {0, 0}, {1080, 1920});
    Canvas* silent = MakeCanvas("Silent", 0, false);
    MakeImage(&silent->object(), "Unhittable", {0, 0}, {1080, 1920});

    std::vector<std::string> names;
    for (const auto& hit : HUtil::RayToGUIObjects({540, 960}, screen))
        names.push_back(hit.gameObject->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Button", "Back"})) << "only that canvas's graphics";
    EXPECT_EQ(HUtil::RayToGUIObjects({5, 5}, screen).size(), 1u);
    EXPECT_TRUE(HUtil::RayToGUIObjects({540, 960}, nullptr).empty());
    EXPECT_TRUE(HUtil::RayToGUIObjects({540, 960}, silent).empty());
}

// A fixed-width font: every character, the ellipsis included, takes one column.
TEST(HUtilVisualTest, AutoEllipsisCutsToTheHeightWithAFixedWidthFont) {
    using namespace vesko::test::ui;
    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* rt = MakeRect(&canvas->object(), "Label", {0, 0}, {100, 100});
    auto* text = rt->object().AddComponent<Text>();
    text->SetFont("DejaVu Sans Mono");
    text->SetFontSize(20);
    text->SetText("0000000000");
    const float column = text->preferredWidth() / 10;
    text->SetText("0");
    const float line = text->preferredHeight();
    ASSERT_GT(column, 0);
    const float oneLine = line * 1.5f;

    struct Case {
        const char* name;
        int columns;
        std::string input;
        int margin;
        std::string shown;
    };
    std::string alphabets;
    for (int i = 0; i < 12; ++i) alphabets += "abcdefghijklmnopqrstuvwxyz";
    const Case cases[] = {
        {"fits", 10, "abcdef", 0, "abcdef"},
        {"a long text cut early", 10, alphabets, 0, "abcdefgh\u2026"},
        {"a long text cut late", 80, alphabets, 0, alphabets.substr(0, 78) + "\u2026"},
        {"a long text that fits", 320, alphabets, 0, alphabets},
        // Fitting alone is not enough: the whole text is shown only where the ellipsis would fit after it.
        {"a short text filling the width", 10, "abcdefghij", 0, "abcdefgh\u2026"},
        {"a text past the first probe that fits", 50, alphabets.substr(0, 40), 0, alphabets.substr(0, 40)},
        {"a text past the first probe filling the width", 40, alphabets.substr(0, 40), 0,
         alphabets.substr(0, 38) + "\u2026"},
        {"the margin counts at the end too", 42, alphabets.substr(0, 40), 2,
         alphabets.substr(0, 38) + "\u2026"},
        {"cut", 10, "abcdefghijklmnopqrstuvwxyz", 0, "abcdefgh\u2026"},
        {"margin spaces count but are not shown", 10, "abcdefghijklmnopqrstuvwxyz", 2, "abcdef\u2026"},
        {"trailing space removed", 10, "abcdefg ijklmnopqrstuvwxyz", 0, "abcdefg\u2026"},
        {"the third character overflows", 3, "abcdefgh", 0, "a\u2026"},
        {"the second overflows: the whole text", 2, "abcdefgh", 0, "abcdefgh"},
        {"Korean counts characters", 10, "\uac00\ub098\ub2e4\ub77c\ub9c8\ubc14\uc0ac\uc544\uc790\ucc28\uce74",
         0, ""},
    };
    for (const auto& c : cases) {
        rt->SetSizeWithCurrentAnchors(0, column * (static_cast<float>(c.columns) + 0.5f));
        HUtil::AutoEllipsis(text, oneLine, c.input, c.margin);
        if (!c.shown.empty()) {
            EXPECT_EQ(text->text(), c.shown) << c.name;
        } else {
            // Wide glyphs take two columns in this font or come from another; whatever fits, the text is a
            // whole-character prefix followed by the ellipsis.
            const std::string& shown = text->text();
            ASSERT_GE(shown.size(), 3u) << c.name;
            EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026") << c.name;
            EXPECT_EQ(c.input.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << c.name;
            EXPECT_EQ((shown.size() - 3) % 3, 0u) << c.name;
        }
        if (c.columns > 2) {
            EXPECT_LE(text->preferredHeight(), oneLine) << c.name;
        }
    }
    HUtil::AutoEllipsis(text, oneLine, "abcdefghijklmnopqrstuvwxyz", 0, "...");
    EXPECT_EQ(text->text().substr(text->text().size() - 3), "...");
}
