/*
 * Draws tagged text and checks the pixels against the layout that Text reports. The colour test
 * finds the middle of each solid block through MiddleOf and compares the pixel there; the size
 * test scans for ink and compares its extent with the measured width. Both use the layout only
 * after a frame has been stepped, and each case gets its own world, so nothing drawn earlier can
 * be picked up.
 */
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>

#include "platform/engine/ui/TextLayout.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using vesko::test::RenderWorld;

namespace {

constexpr Color32 kInk{250, 250, 250, 255};
constexpr Color32 kBg = RenderWorld::kBackground;
const std::string kBlock = "\xe2\x96\x88";  // U+2588, a glyph that fills its cell

// The screen pixel (y up) at the middle of the character at that byte of the text's shown layout.
Vec2 MiddleOf(const Text& a_text, int a_nByte) {
    const auto layout = a_text.DrawLayout();
    const Rect r = a_text.rectTransform().rect();
    // The rectangle's upper-left corner is the origin, because Pango measures down from the top
    // while the screen's y goes up; hence y is subtracted below.
    const Vec3 corner = a_text.rectTransform().LocalToWorld().Apply({r.x, r.yMax(), 0});
    const Vec2 offset = layout->OffsetIn({r.width, r.height});
    PangoRectangle pos;
    // Pango takes a byte index, not a character count, and answers in units of 1 / PANGO_SCALE
    // pixel. A cell at 0 that is 61440 units wide has its middle at 30720 / 1024 = 30 pixels.
    pango_layout_index_to_pos(layout->pangoLayout(), a_nByte, &pos);
    return {corner.x + offset.x + (pos.x + pos.width / 2.f) / PANGO_SCALE,
            corner.y - offset.y - (pos.y + pos.height / 2.f) / PANGO_SCALE};
}

}  // namespace

TEST(RichTextRenderTest, ColourTagsPaintTheirRunsInTheirColourAtTheirAlphaTimesTheText) {
    struct Case {
        const char* name;
        std::string text;
        float textAlpha;
        Color32 first, second;  // the first and second block as drawn
    };
    const Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    // Expected colours are worked out over the background (20, 40, 60): green at 128 / 255 gives
    // (10, 148, 30), and red at half alpha gives (138, 20, 30).
    const Case cases[] = {
        {"tagged run, then the text's colour", "<color=#FF0000>" + kBlock + "</color>" + kBlock, 1, red,
         kInk},
        {"the text's colour, then a named colour", kBlock + "<color=blue>" + kBlock + "</color>", 1, kInk,
         blue},
        {"tag alpha", "<color=#00FF0080>" + kBlock + kBlock + "</color>", 1,
         RenderWorld::Blend(green, 128 / 255.f, kBg), RenderWorld::Blend(green, 128 / 255.f, kBg)},
        {"a faded text fades its tagged run too", "<color=#FF0000>" + kBlock + "</color>" + kBlock, 0.5f,
         RenderWorld::Blend(red, 0.5f, kBg), RenderWorld::Blend(kInk, 0.5f, kBg)},
        {"inner colour wins, then the outer resumes",
         "<color=#0000FF><color=#FF0000>" + kBlock + "</color>" + kBlock + "</color>", 1, red, blue},
    };
    for (const Case& c : cases) {
        RenderWorld w;
        Text* text = w.Label("T", nullptr, {100, 800, 900, 300}, c.text, 120, kInk);
        // Only the alpha is replaced, so untagged runs keep the ink's colour.
        Color color = text->color();
        color.a = c.textAlpha;
        text->SetColor(color);
        w.te.StepFrame();
        const std::string& shown = text->DrawLayout()->text();
        const size_t second = kBlock.size();
        // The byte offsets below hold only if the tags are gone. In the first case the second
        // block starts at byte 26 of the source but at byte 3 of the shown text.
        ASSERT_EQ(shown, kBlock + kBlock) << c.name << ": no tag is drawn";
        const Vec2 a = MiddleOf(*text, 0);
        const Vec2 b = MiddleOf(*text, static_cast<int>(second));
        EXPECT_PIXEL_NEAR(w.At(static_cast<int>(a.x), static_cast<int>(a.y)), c.first, c.name);
        EXPECT_PIXEL_NEAR(w.At(static_cast<int>(b.x), static_cast<int>(b.y)), c.second, c.name);
    }
}

TEST(RichTextRenderTest, ATaggedTextDrawsWithinTheSizeItMeasured) {
    struct Case {
        const char* name;
        const char* text;
        int size;
    };
    const Case cases[] = {
        {"temperature with a smaller unit", "38.6<size=100>°C</size>", 150},
        {"coloured rows", "Day 1\n<color=#FFFFFF><size=35>Mia 2 years</size></color>", 60},
        {"bold and italic words", "<b>Fever</b> <i>down</i>", 80},
    };
    for (const Case& c : cases) {
        RenderWorld w;
        Text* text = w.Label("T", nullptr, {100, 800, 900, 400}, c.text, c.size, kInk);
        // Overflow keeps a cut at the rectangle's height from altering what is drawn.
        text->SetVerticalOverflow(Text::VerticalWrapMode::Overflow);
        w.te.StepFrame();
        const auto layout = text->DrawLayout();
        const float width = text->preferredWidth();
        EXPECT_EQ(layout->size().x, width) << c.name << ": the measured layout is the drawn one";
        // Ink across the columns the layout measured, and none beyond them.
        int left = 1 << 30, right = -1;
        // The scan goes 10 pixels past both sides of the rectangle to catch stray ink. Only
        // columns matter, so every second row is enough.
        for (int x = 90; x < 1010; ++x)
            for (int y = 800; y < 1200; y += 2)
                if (!RenderWorld::Near(w.At(x, y), kBg, 40)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // With no ink, left and right would still pass the two bounds checks below.
        ASSERT_GE(right, 0) << c.name;
        EXPECT_GE(left, 100 - 1) << c.name;
        EXPECT_LE(right, 100 + width + 1) << c.name;
        // The bounds alone would accept text drawn too small. At a measured width of 400, the ink
        // must span more than 320.
        EXPECT_GT(right - left, width * 0.8f) << c.name;
    }
}
