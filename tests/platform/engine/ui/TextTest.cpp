/*
 * Checks how plain text wraps, how large it measures and where it sits in its box. Some tests
 * build a TextLayout directly and look at its Pango lines. Others go through a Text component,
 * alone or inside a layout group with a ContentSizeFitter, where sizes settle only after a frame
 * is stepped. Expected sizes are taken from layouts, not written down, so they hold for whatever
 * font is in use.
 */
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <string>
#include <vector>

#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextLayout.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

namespace {

// Cuts the text into the lines Pango made. Start and length are bytes in the text Pango holds, so
// this suits only texts without tags, where that is the same string as the one in the style.
std::vector<std::string> Lines(const TextLayout& a_layout) {
    std::vector<std::string> out;
    const std::string& text = a_layout.style().text;
    for (int i = 0; i < pango_layout_get_line_count(a_layout.pangoLayout()); ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(a_layout.pangoLayout(), i);
        out.push_back(text.substr(line->start_index, line->length));
    }
    return out;
}

// A width of -1 turns wrapping off, and any other width passed here is the limit for a line.
TextStyle Style(std::string a_text, float a_width, float a_size = 40) {
    TextStyle s;
    s.text = std::move(a_text);
    s.width = a_width;
    s.fontSize = a_size;
    return s;
}

}  // namespace

TEST(TextTest, WrapsBetweenWordsKeepingKoreanWordsWhole) {
    struct Case {
        const char* name;
        const char* text;
        float width;
    };
    const Case cases[] = {
        {"Korean", "안녕하세요 반갑습니다 오늘은 날씨가 좋네요", 300},
        {"Latin", "Hello wonderful world of measured text", 300},
        {"mixed", "체온 38.5도 해열제를 먹였어요 after dinner", 260},
    };
    for (const auto& c : cases) {
        UiWorld w;  // the default font map lives on the main thread
        TextLayout layout(Style(c.text, c.width));
        const auto lines = Lines(layout);
        ASSERT_GT(lines.size(), 1u) << c.name;
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i + 1 < lines.size()) {
                // A break comes after the space, which stays at the end of its line. A line broken
                // inside a Korean word would end in a byte of a syllable instead.
                EXPECT_EQ(lines[i].back(), ' ') << c.name << ": line " << i << " ends a word";
            }
            joined += lines[i];
        }
        // Putting the lines together again shows that no character was lost or repeated at a
        // break.
        EXPECT_EQ(joined, c.text) << c.name;
        EXPECT_LE(layout.size().x, c.width) << c.name;
    }
}

TEST(TextTest, MeasuredSizesAreTheDrawnLayoutsSizes) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* rt = MakeRect(&canvas->object(), "Label", {0, 0}, {300, 100});
    Text* text = rt->object().AddComponent<Text>();
    text->SetFontSize(40);
    text->SetText("안녕하세요 반갑습니다 오늘은 날씨가 좋네요");
    const float height = text->preferredHeight();
    auto drawn = text->DrawLayout();
    // Compares the objects and not their sizes: 300 is the width of the label, so drawing has to
    // reuse the layout that was already measured.
    EXPECT_EQ(drawn.get(), text->LayoutFor(300).get()) << "one layout object for measuring and drawing";
    EXPECT_FLOAT_EQ(height, drawn->size().y);
    EXPECT_GT(drawn->lineCount(), 1);
    EXPECT_GT(text->preferredWidth(), 300) << "the preferred width is the unwrapped text's";

    text->SetLineSpacing(1.5f);
    // The new spacing has to reach the measured height too. The factor 1.3 stays below 1.5, so the
    // exact growth is left open.
    EXPECT_GT(text->preferredHeight(), height * 1.3f);
    text->SetText("");
    EXPECT_EQ(text->preferredHeight(), 0) << "an empty text takes no room";
    text->SetText("Korean 한국어");
    text->SetHorizontalOverflow(Text::HorizontalWrapMode::Overflow);
    // The label is still 300 wide, but with overflow that width no longer limits the line.
    EXPECT_EQ(text->DrawLayout()->lineCount(), 1);
}

TEST(TextTest, ALabelInAFittedColumnGrowsWithItsText) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* column = MakeRect(&canvas->object(), "Column", {0, 0}, {320, 10});
    auto* group = column->object().AddComponent<VerticalLayoutGroup>();
    group->SetPadding({10, 10, 0, 0});
    column->object().AddComponent<ContentSizeFitter>()->SetVerticalFit(
        ContentSizeFitter::FitMode::PreferredSize);
    RectTransform* label = MakeRect(&column->object(), "Label", {0, 0}, {10, 10});
    Text* text = label->object().AddComponent<Text>();
    text->SetFontSize(30);
    text->SetText("One line");
    w.ui.StepFrame();
    const float oneLine = column->height();
    // The column is 320 wide with 10 of padding on the left and right, so the group widens the
    // label from 10 to 300. With no padding above or below, the column is exactly as high as the
    // text.
    EXPECT_FLOAT_EQ(label->width(), 300);
    EXPECT_FLOAT_EQ(oneLine, text->LayoutFor(300)->size().y);

    text->SetText("A much longer text that has to wrap onto more than one line at this width");
    // The change of text reaches the column only with the next layout pass, so the height is read
    // after a frame.
    w.ui.StepFrame();
    EXPECT_FLOAT_EQ(column->height(), text->LayoutFor(300)->size().y);
    EXPECT_GT(column->height(), 2 * oneLine);
}

TEST(TextTest, EllipsisAndAlignmentOffsets) {
    UiWorld w;
    TextStyle s = Style("A long sentence that cannot fit on one short line", 200, 30);
    s.ellipsize = true;
    TextLayout cut(s);
    // The same sentence would wrap at 200. With ellipsize on it is cut to a single line instead.
    EXPECT_EQ(cut.lineCount(), 1);
    EXPECT_TRUE(pango_layout_is_ellipsized(cut.pangoLayout()));

    TextStyle centred = Style("Hi", -1, 30);
    centred.alignment = TextAnchor::MiddleCenter;
    TextLayout c(centred);
    // The offset is where the text starts inside the box, with y counted from the top. Centring
    // leaves half of the free space before it, and the lower right corner leaves all of it.
    const Vec2 offset = c.OffsetIn({400, 200});
    EXPECT_NEAR(offset.x, (400 - c.size().x) / 2, 1e-3f);
    EXPECT_NEAR(offset.y, (200 - c.size().y) / 2, 1e-3f);
    centred.alignment = TextAnchor::LowerRight;
    const Vec2 corner = TextLayout(centred).OffsetIn({400, 200});
    EXPECT_NEAR(corner.x, 400 - c.size().x, 1e-3f);
    EXPECT_NEAR(corner.y, 200 - c.size().y, 1e-3f);
}
