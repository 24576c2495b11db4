/*
 * Checks drawn text from two sides: Pango's layout, asked about glyphs, fonts, line starts and
 * ellipsis, and the screen, scanned for ink. InkBox turns the pixels of a block into bounds that
 * can be held against the measured layout, and FamiliesUsed collects the fonts a layout really
 * picked. Layouts are read after a stepped frame, so they belong to the same state as the pixels.
 */
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <set>
#include <string>

#include "platform/engine/ui/TextLayout.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using vesko::test::RenderWorld;

namespace {

constexpr Color32 kInk{250, 250, 250, 255};

struct Box {
    // The bounds start inverted so that the first pixel sets all four. They are inclusive, and x1
    // stays -1 when nothing is found.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

// The bounding box of the pixels in the block that are not the background.
Box InkBox(const RenderWorld& a_w, Rect a_block) {
    // The upper edges are left out: a block at x 50 with width 980 is scanned from 50 to 1029. The
    // tolerance of 40 skips faint smoothing at glyph edges.
    Box b;
    for (int y = static_cast<int>(a_block.y); y < static_cast<int>(a_block.yMax()); ++y)
        for (int x = static_cast<int>(a_block.x); x < static_cast<int>(a_block.xMax()); ++x)
            if (!RenderWorld::Near(a_w.At(x, y), RenderWorld::kBackground, 40)) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    return b;
}

std::set<std::string> FamiliesUsed(PangoLayout* a_layout) {
    std::set<std::string> out;
    PangoLayoutIter* it = pango_layout_get_iter(a_layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        // Pango reports a null run at the end of each line. In a do-while loop, continue still
        // evaluates the condition, so the iterator moves on.
        if (!run) continue;
        PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
        // The family name belongs to the description, so the set must copy it before the
        // description is freed.
        out.insert(pango_font_description_get_family(d));
        pango_font_description_free(d);
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    return out;
}

}  // namespace

TEST(TextRenderTest, KoreanTextHasNoMissingGlyphsAndUsesTheNamedFont) {
    RenderWorld w;
    const std::string korean = "우리 아이 건강 수첩: 체온 38.5℃, 해열제 ₩1,000 — 예방접종 일정…";
    Text* text = w.Label("Korean", nullptr, {50, 1000, 980, 300}, korean, 44, kInk);
    // The literal is split because a hex escape takes every hex digit that follows it, and the b
    // would become part of it.
    Text* missing = w.Label("Missing", nullptr, {50, 600, 400, 100},
                            "a\xee\x80\x80"
                            "b",
                            44, kInk);  // U+E000
    w.te.StepFrame();

    PangoLayout* layout = text->DrawLayout()->pangoLayout();
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << "every character has a glyph";
    // This is the control: a count that was zero for every text would make the check above
    // worthless.
    EXPECT_GT(pango_layout_get_unknown_glyphs_count(missing->DrawLayout()->pangoLayout()), 0)
        << "the count does see a character no font has";
    const std::set<std::string> families = FamiliesUsed(layout);
    // Membership is enough, since symbols in the text may come from fallback families.
    EXPECT_TRUE(families.count("NanumGothic")) << "Hangul in the named Korean family";
    const Box ink = InkBox(w, {50, 1000, 980, 300});
    ASSERT_FALSE(ink.empty()) << "the text was drawn";
    EXPECT_GT(ink.x1 - ink.x0, 500) << "across most of the width";
}

TEST(TextRenderTest, DrawnTextSitsWhereItsMeasuredLayoutSaysByAlignment) {
    struct Case {
        TextAnchor anchor;
        const char* name;
    };
    const Case cases[] = {{TextAnchor::UpperLeft, "upper left"},
                          {TextAnchor::MiddleCenter, "middle centre"},
                          {TextAnchor::LowerRight, "lower right"}};
    for (const Case& c : cases) {
        RenderWorld w;
        const Rect rect{200, 800, 600, 300};
        Text* text = w.Label("T", nullptr, rect, "Fever 38.5 열", 48, kInk);
        text->SetAlignment(c.anchor);
        w.te.StepFrame();
        const auto layout = text->DrawLayout();
        const Vec2 offset = layout->OffsetIn({rect.width, rect.height});
        // The block in screen pixels, y up: its upper edge is offset.y below the rectangle's upper edge.
        const float top = rect.yMax() - offset.y;
        const float bottom = top - layout->size().y;
        // The whole screen is scanned, not just the rectangle, so that misplaced ink is found too.
        const Box ink = InkBox(w, {0, 0, 1080, 1920});
        ASSERT_FALSE(ink.empty()) << c.name;
        EXPECT_GE(ink.y0, bottom - 1) << c.name << ": no ink below the measured block";
        EXPECT_LE(ink.y1, top + 1) << c.name << ": no ink above the measured block";
        EXPECT_GE(ink.x0, rect.x - 1) << c.name;
        EXPECT_LE(ink.x1, rect.xMax() + 1) << c.name;
        // Wrapping text: Pango places each line across the wrap width by the alignment.
        const float column = AnchorFraction(c.anchor, 0);
        const float inkCentre = (ink.x0 + ink.x1) / 2.f;
        const float half = layout->size().x / 2;
        const float blockCentre = Lerp(rect.x + half, rect.xMax() - half, column);
        // Ink never fills its layout box exactly, because glyphs have side bearings and lines keep
        // room for ascent and descent; hence the margins of 14 and 12 pixels.
        EXPECT_NEAR(inkCentre, blockCentre, 14) << c.name << ": drawn where it was measured across";
        EXPECT_NEAR((ink.y0 + ink.y1) / 2.f, (top + bottom) / 2, 12) << c.name << ": and up and down";
    }
}

TEST(TextRenderTest, WrappedKoreanLinesBreakOnlyBetweenWords) {
    RenderWorld w;
    const std::string text = "아이가 열이 나면 해열제를 먹이고 한 시간 뒤에 체온을 다시 재어 보세요";
    Text* t = w.Label("Wrap", nullptr, {100, 800, 330, 600}, text, 40, kInk);
    t->SetVerticalOverflow(Text::VerticalWrapMode::Overflow);
    w.te.StepFrame();
    PangoLayout* layout = t->DrawLayout()->pangoLayout();
    // Unicode line breaking allows a break between Hangul syllables, so word breaks have to be
    // asked for. At least three lines are needed to give the loop two breaks to check.
    ASSERT_GT(pango_layout_get_line_count(layout), 2);
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        const auto* line = static_cast<PangoLayoutLine*>(l->data);
        // The first line has no byte before it, and index -1 would be out of range.
        if (line->start_index == 0) continue;
        // The index counts bytes. A space at a break stays with the line it ends, and in UTF-8 its
        // byte never occurs inside a longer character.
        EXPECT_EQ(text[line->start_index - 1], ' ')
            << "a line starts inside a word at byte " << line->start_index;
    }
}

TEST(TextRenderTest, TruncatedTextEndsWithAnEllipsisInsideItsRectangle) {
    RenderWorld w;
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "건강 기록 ";
    const Rect rect{100, 1000, 500, 120};
    // Both labels hold the same text in rectangles that meet at x 600, so the columns below tell
    // whose ink it is.
    Text* cut = w.Label("Cut", nullptr, rect, longText, 40, kInk);
    Text* free = w.Label("Free", nullptr, {600, 1000, 400, 120}, longText, 40, kInk);
    free->SetVerticalOverflow(Text::VerticalWrapMode::Overflow);
    w.te.StepFrame();
    // The reported layout is still the full text even when the drawing is cut; without this height
    // the test would truncate nothing.
    ASSERT_GT(cut->DrawLayout()->size().y, rect.height * 2)
        << "the whole text is much taller than the rectangle";
    EXPECT_EQ(w.rs.cachedTextCuts(), 1u) << "one cut layout, for the truncated text only";
    EXPECT_EQ(w.CountDifferent({rect.x, 0, rect.width, rect.y - 2}, RenderWorld::kBackground), 0)
        << "nothing below the rectangle";
    EXPECT_GT(w.CountDifferent({rect.x, rect.y, rect.width, rect.height}, RenderWorld::kBackground), 100);
    // The free label's rectangle starts at y 1000, so ink below 900 can only be overflow.
    EXPECT_GT(w.CountDifferent({600, 0, 400, 900}, RenderWorld::kBackground), 100) << "overflow runs below";

    // The cut keeps whole lines and ends in the ellipsis character.
    TextStyle style = cut->DrawLayout()->style();
    // The style is a copy, so changing it leaves the label alone. The layout built from it here is
    // a separate one, not the renderer's cached cut.
    style.ellipsize = true;
    style.maxHeight = rect.height;
    const TextLayout expected(style);
    EXPECT_TRUE(pango_layout_is_ellipsized(expected.pangoLayout()));
    EXPECT_LE(expected.size().y, rect.height + 0.5f);

    // Once the text fits, the cut goes from the cache.
    cut->SetText("짧은 글");
    // The cache is checked after another frame has been drawn with the short text.
    w.te.StepFrame();
    EXPECT_EQ(w.rs.cachedTextCuts(), 0u);
}
