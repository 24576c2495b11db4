/*
 * Checks the layout and drawing of web pages by rendering small ones and reading the pixels back.
 * WebWorld shows a page, Settle lets pending work finish, and then AtFromTop reads one pixel while
 * InkFromTop measures what is drawn in a rectangle given as x, y, width and height, with y counted
 * down from the top. Text is checked by where ink is or is not, with widths taken from the
 * engine's own TextLayout, so no glyph shapes are fixed here.
 */
#include <gtest/gtest.h>

#include "platform/engine/ui/TextLayout.h"
#include "tests/platform/engine/ui/web/WebWorld.h"

using namespace vesko::engine;
using vesko::test::RenderWorld;
using vesko::test::WebWorld;

namespace {

constexpr Color32 kWhite{255, 255, 255, 255};
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kGreen{0, 255, 0, 255};

// The cast drops the fraction, so the real width can be almost a pixel more; the tests leave a few
// pixels of room beside a measured word.
int WidthOf(const std::string& a_text, float a_fSize) {
    TextStyle style;
    style.text = a_text;
    style.fontSize = a_fSize;
    return static_cast<int>(TextLayout(style).size().x);
}

}  // namespace

TEST(WebViewLayoutTest, ABoxWithATwoPixelBorderAndItsBackground) {
    WebWorld w;
    // The border lies outside the given size, so the box covers 104 x 54 pixels and its last ones
    // are x = 103 and y = 53.
    w.Show(
        "<body style='margin:0'><div style='width:100px;height:50px;background:#00ff00;"
        "border:2px solid #ff0000'></div></body>");
    EXPECT_GT(w.view->redrawCount(), 0);
    EXPECT_PIXEL_NEAR(w.AtFromTop(0, 0), kRed, "the border's outer corner");
    EXPECT_PIXEL_NEAR(w.AtFromTop(1, 25), kRed, "the left border's second pixel");
    EXPECT_PIXEL_NEAR(w.AtFromTop(2, 25), kGreen, "the background starts after 2 pixels");
    EXPECT_PIXEL_NEAR(w.AtFromTop(52, 53), kRed, "the bottom border (2 + 50 + 2 high)");
    EXPECT_PIXEL_NEAR(w.AtFromTop(103, 25), kRed, "the right border");
    EXPECT_PIXEL_NEAR(w.AtFromTop(104, 25), kWhite, "nothing past the box");
    EXPECT_PIXEL_NEAR(w.AtFromTop(52, 54), kWhite, "nothing below it");
}

TEST(WebViewLayoutTest, AHangulParagraphWrapsBetweenWords) {
    WebWorld w;
    const std::string first = "가나다라 마바사아", third = "자차카타";
    // The 12 extra pixels leave room after the second word but must not be enough for the third,
    // which the next line makes sure of.
    const int lineWidth = WidthOf(first, 20) + 12;
    ASSERT_LT(lineWidth, WidthOf(first + " " + third, 20)) << "the third word must not fit";
    w.Show("<body style='margin:0'><p style='margin:0;font-size:20px;line-height:30px;width:" +
           std::to_string(lineWidth) + "px'>" + first + " " + third + "</p></body>");
    // The line height is fixed at 30, so two lines make 60 whatever the font measures.
    EXPECT_EQ(w.view->contentHeight(), 60) << "two lines";
    EXPECT_GT(w.InkFromTop(0, 0, WidthOf(first, 20), 30), 0);
    EXPECT_EQ(w.InkFromTop(WidthOf(first, 20) + 2, 0, 200, 30), 0)
        << "no part of the third word stays on the first line";
    // Looks at the last 6 pixels of the word's measured width, where ink appears only if its end
    // was moved down too.
    EXPECT_GT(w.InkFromTop(WidthOf(third, 20) - 6, 30, 6, 30), 0) << "the whole third word is on the second";
    EXPECT_EQ(w.InkFromTop(WidthOf(third, 20) + 2, 30, 200, 30), 0);
}

TEST(WebViewLayoutTest, BoldAndItalicAndDecorationsDrawAsTheirStyleSays) {
    WebWorld w;
    w.Show(
        "<body style='margin:0;font-size:40px;line-height:60px'>"
        "<h1 style='margin:0;font-size:40px'>HHHH</h1><div>HHHH</div>"
        "<div style='text-decoration:underline'>HHHH</div><div "
        "style='text-decoration:line-through'>oooo</div>"
        "<div>oooo</div></body>");
    // The five blocks are 60 pixels high each, so they start at 0, 60, 120, 180 and 240.
    const int bold = w.InkFromTop(0, 0, 400, 60), regular = w.InkFromTop(0, 60, 400, 60);
    // The heading has the same letters and size as the plain line, so more than a quarter of extra
    // ink has to come from its weight.
    EXPECT_GT(bold, regular * 5 / 4) << "the heading is bold";
    EXPECT_GT(w.InkFromTop(0, 120, 400, 60), regular) << "an underline adds a line";
    EXPECT_GT(w.InkFromTop(0, 180, 400, 60), w.InkFromTop(0, 240, 400, 60)) << "a line through adds one";
}

TEST(WebViewLayoutTest, ListMarkersSitBesideTheirItems) {
    WebWorld w;
    w.Show(
        "<body style='margin:0;font-size:20px;line-height:30px'>"
        "<ul style='margin:0;padding-left:40px'><li>one</li></ul>"
        "<ol style='margin:0;padding-left:40px'><li>two</li></ol></body>");
    EXPECT_GT(w.InkFromTop(14, 0, 26, 30), 0) << "the disc, in the padding left of the item";
    EXPECT_EQ(w.InkFromTop(0, 0, 10, 30), 0) << "nothing at the far left";
    EXPECT_GT(w.InkFromTop(0, 30, 40, 30), 0) << "the number";
    EXPECT_GT(w.InkFromTop(40, 0, 60, 30), 0) << "the item's own text after the padding";
}

TEST(WebViewLayoutTest, APictureIsDrawnInItsBoxOnceItArrivesWithOneRedraw) {
    WebWorld w;
    w.pictures["http://pages.test/p.png"] = WebWorld::Solid(kRed, 40, 20);
    w.Page("http://pages.test/a.html",
           "<body style='margin:0'><img src='p.png' style='margin-left:10px'><p>after</p></body>");
    // Holds the picture back, so that the page is first laid out and drawn without it.
    w.picturesFree = false;
    w.view->LoadUrl("http://pages.test/a.html");
    w.Settle();
    const int before = w.view->redrawCount();
    EXPECT_GT(before, 0) << "the page shows before its picture";
    EXPECT_PIXEL_NEAR(w.AtFromTop(10, 0), kWhite, "an empty box while the picture is awaited");
    w.picturesFree = true;
    w.Settle();
    // The relative address was resolved against the page's own, and the picture was asked for
    // once.
    EXPECT_EQ(w.pictureRequests, std::vector<std::string>{"http://pages.test/p.png"});
    EXPECT_EQ(w.view->redrawCount(), before + 1) << "one redraw for the picture";
    EXPECT_PIXEL_NEAR(w.AtFromTop(10, 0), kRed, "the picture's upper-left corner");
    // The box starts at the margin of 10, so its last column is 10 + 40 - 1 = 49 and its last row
    // 20 - 1 = 19.
    EXPECT_PIXEL_NEAR(w.AtFromTop(49, 19), kRed, "its lower-right corner, 40 x 20");
    EXPECT_PIXEL_NEAR(w.AtFromTop(50, 10), kWhite, "nothing past it");
    EXPECT_PIXEL_NEAR(w.AtFromTop(9, 10), kWhite, "nor before it");
}

TEST(WebViewLayoutTest, AWidthChangeLaysThePageOutAgain) {
    WebWorld w;
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word ";
    w.Show("<body style='margin:0;font-size:20px'>" + words + "</body>");
    const int wide = w.view->contentHeight();
    EXPECT_EQ(w.view->layoutWidth(), 400);
    RenderWorld::Place(&w.view->object(), {0, 0, 200, 600});
    w.Settle();
    EXPECT_EQ(w.view->layoutWidth(), 200);
    // Words do not break evenly, so the height is only required to grow by more than half instead
    // of doubling.
    EXPECT_GT(w.view->contentHeight(), wide * 3 / 2) << "half the width, about twice the lines";
}

TEST(WebViewLayoutTest, MarginsKeepThePageInsideAndLetTouchesThrough) {
    WebWorld w;
    // The margins are 100 at the top and 50 at the bottom. Of the 600 pixels of height 450 remain,
    // which are rows 100 to 549.
    w.view->SetMargins(0, 100, 0, 50);
    w.Show("<body style='margin:0;background:#00ff00'><div style='height:2000px'></div></body>");
    EXPECT_EQ(w.view->layoutWidth(), 400);
    EXPECT_EQ(w.view->viewHeight(), 450);
    EXPECT_PIXEL_NEAR(w.AtFromTop(200, 99), RenderWorld::kBackground, "the top margin is left as it was");
    EXPECT_PIXEL_NEAR(w.AtFromTop(200, 100), kGreen, "the page starts below it");
    EXPECT_PIXEL_NEAR(w.AtFromTop(200, 549), kGreen, "and ends above the bottom margin");
    EXPECT_PIXEL_NEAR(w.AtFromTop(200, 550), RenderWorld::kBackground, "the bottom margin");
    // Touch positions count y from the bottom, unlike AtFromTop: 560 is 40 pixels below the top
    // edge and so within the top margin of 100.
    EXPECT_FALSE(w.view->IsRaycastLocationValid({200, 560})) << "a touch on the top margin passes through";
    EXPECT_TRUE(w.view->IsRaycastLocationValid({200, 300}));
    w.view->SetVisibility(false);
    w.Settle();
    EXPECT_FALSE(w.view->IsRaycastLocationValid({200, 300})) << "nor does a hidden view take touches";
    EXPECT_PIXEL_NEAR(w.AtFromTop(200, 300), RenderWorld::kBackground, "and it draws nothing");
}
