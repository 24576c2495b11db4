// A page's pictures within their budget: how many it may ask for, how many pixels it may take, and the size
// each is kept at.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/ui/web/WebDocumentContainer.h"
#include "platform/engine/ui/web/WebPicture.h"
#include "tests/platform/engine/ui/web/WebWorld.h"

using namespace vesko::engine;
using vesko::test::WebWorld;

namespace {

constexpr Color32 kRed{255, 0, 0, 255};
// What the page shows where no picture is drawn.
constexpr Color32 kWhite{255, 255, 255, 255};

std::string Url(int a_n) { return "http://pages.test/p" + std::to_string(a_n) + ".png"; }

// A page of a_nCount pictures p0.png, p1.png, ... each with the attributes given.
std::string PicturesPage(int a_nCount, const std::string& a_strAttributes) {
    // Without a margin the first picture starts in the top left corner, so the tests can work out
    // pixel positions from picture sizes alone.
    std::string html = "<body style='margin:0'>";
    for (int i = 0; i < a_nCount; ++i)
        html += "<img src='p" + std::to_string(i) + ".png' " + a_strAttributes + ">";
    return html + "</body>";
}

}  // namespace

TEST(WebViewPictureTest, APageAsksForSoManyPicturesAndSaysOnceThatTheRestAreLeftOut) {
    WebWorld w;
    const int count = static_cast<int>(WebDocumentContainer::kMaxPictures) + 150;
    // One pixel each, so that the limit on the number of pictures is reached and the pixel budget
    // is not.
    const auto dot = WebWorld::Solid(kRed, 1, 1);
    for (int i = 0; i < count; ++i) w.pictures[Url(i)] = dot;
    LogCapture log;
    w.Show(PicturesPage(count, "width=1 height=1"), "http://pages.test/");
    EXPECT_EQ(w.pictureRequests.size(), WebDocumentContainer::kMaxPictures);
    EXPECT_EQ(w.pictureRequests.front(), Url(0)) << "the first ones in the page";
    // One warning stands for all 150 pictures over the limit.
    EXPECT_EQ(log.Count(LogLevel::Warning, "pictures; the rest are left out"), 1);
    EXPECT_EQ(w.Count("loaded"), 1) << "the page itself shows";
}

TEST(WebViewPictureTest, LargePicturesShownSmallAreKeptSmallAndThePixelBudgetLeavesTheRestOut) {
    WebWorld w;
    const int count = 8;  // twice the budget in pictures of 2048 x 2048
    const auto large = WebWorld::Solid(kRed, 2048, 2048);
    for (int i = 0; i < count; ++i) w.pictures[Url(i)] = large;
    LogCapture log;
    w.Show(PicturesPage(count, "width=10 height=10 style='display:block'"), "http://pages.test/");
    w.Settle();
    // All eight are asked for, because the budget does not stop requests. The fake source ignores
    // the limit it is given and hands over the full picture each time.
    EXPECT_EQ(w.pictureRequests.size(), static_cast<size_t>(count));
    // Each picture is charged at the 4,194,304 pixels it arrived with, so four use up the budget.
    // Charged at the 10 x 10 it is kept at, all eight would fit.
    const int taken = static_cast<int>(WebDocumentContainer::kMaxPicturePixels / (2048 * 2048));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(w.view->keptPictureSize(Url(i)), (i < taken ? std::pair{10, 10} : std::pair{0, 0})) << i;
    // Four pictures of 10 x 10 keep 400 pixels.
    EXPECT_EQ(w.view->keptPicturePixels(), taken * 100);
    EXPECT_EQ(log.Count(LogLevel::Warning, "pixels; the rest are left out"), 1);
    EXPECT_PIXEL_NEAR(w.AtFromTop(5, 5), kRed, "a kept picture still shows");
    // The pictures are blocks 10 pixels high, one under another, so 10 * 4 + 5 = 45 is the middle
    // of the fifth, the first one left out.
    EXPECT_PIXEL_NEAR(w.AtFromTop(5, 10 * taken + 5), kWhite, "one left out shows as nothing");
}

TEST(WebViewPictureTest, APictureIsKeptAtTheLargestSizeThePageShowsItAt) {
    struct Case {
        const char* name;
        const char* html;
        int w, h;  // the picture
        std::pair<int, int> kept;
    };
    // Where one side is given, the other follows the picture's shape: 50 wide from 400 x 200 gives
    // 50 * 200 / 400 = 25 high. At max-width 100% the 400-pixel view brings 1600 x 800 to 400 x
    // 200. For a background its set size counts, not the 80 x 40 box.
    const Case cases[] = {
        {"its own size", "<img src='p0.png'>", 40, 20, {40, 20}},
        {"attributes", "<img src='p0.png' width=30 height=15>", 400, 200, {30, 15}},
        {"a style width", "<img src='p0.png' style='width:50px'>", 400, 200, {50, 25}},
        {"narrower than the page", "<img src='p0.png' style='max-width:100%'>", 1600, 800, {400, 200}},
        {"twice, the larger wins",
         "<img src='p0.png' width=10 height=10 style='display:block'><img src='p0.png' width=60 height=60>",
         300,
         300,
         {60, 60}},
        {"a background of a set size",
         "<div style='width:80px;height:40px;background:url(p0.png) no-repeat;background-size:20px "
         "10px'></div>",
         500,
         250,
         {20, 10}},
        {"never larger than the picture", "<img src='p0.png' width=300 height=300>", 30, 30, {30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebWorld w;
        w.pictures[Url(0)] = WebWorld::Solid(kRed, c.w, c.h);
        w.Show(std::string("<body style='margin:0'>") + c.html + "</body>", "http://pages.test/");
        w.Settle();
        EXPECT_EQ(w.view->keptPictureSize(Url(0)), c.kept);
        // The middle of the kept size. In the case with two pictures that is (30, 30), which lies
        // in the second one, as it starts 10 pixels down.
        EXPECT_PIXEL_NEAR(w.AtFromTop(c.kept.first / 2, c.kept.second / 2), kRed,
                          "drawn from the kept pixels");
    }
}

TEST(WebViewPictureTest, ShrinkingAveragesThePixelsEachBoxCovers) {
    // Premultiplied ARGB32: 4 x 1 of opaque red, green, blue, white shrunk to 2 x 1 and 1 x 1.
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 1);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(source));
    px[0] = 0xFFFF0000, px[1] = 0xFF00FF00, px[2] = 0xFF0000FF, px[3] = 0xFFFFFFFF;
    // The pixels were written past cairo's drawing calls, so it has to be told that they changed.
    cairo_surface_mark_dirty(source);
    struct Case {
        int w;
        std::vector<uint32_t> expected;
    };
    // Red and green average to 127.5 in both channels, rounded up to 0x80; blue and white give
    // 0x80, 0x80, 0xFF. At width 3 the source is split into whole pixels, two, one and one, so no
    // pixel counts in two boxes.
    for (const Case& c : {Case{2, {0xFF808000, 0xFF8080FF}}, Case{1, {0xFF808080}},
                          Case{3, {0xFF808000, 0xFF0000FF, 0xFFFFFFFF}}}) {
        cairo_surface_t* out = ShrinkSurface(source, c.w, 1);
        ASSERT_NE(out, nullptr);
        const auto* got = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(out));
        for (int x = 0; x < c.w; ++x)
            EXPECT_EQ(got[x], c.expected[static_cast<size_t>(x)]) << c.w << " at " << x;
        // The caller owns the surface that ShrinkSurface returns.
        cairo_surface_destroy(out);
    }
    EXPECT_EQ(ShrinkSurface(source, 5, 1), nullptr) << "never larger";
    cairo_surface_destroy(source);
}

// A page's pictures are asked for a few at a time, each with what the pixel budget has left then, so that
// the source can refuse one by its header before decoding it.
TEST(WebViewPictureTest, PicturesAreAskedAFewAtATimeWithTheBudgetLeft) {
    WebWorld w;
    const int count = 12;
    const auto large = WebWorld::Solid(kRed, 2048, 2048);  // a quarter of the budget each
    for (int i = 0; i < count; ++i) w.pictures[Url(i)] = large;
    // With answers held back, the first requests stay open, so the count after Show is the number
    // asked for at once.
    w.picturesFree = false;
    w.Show(PicturesPage(count, "width=10 height=10 style='display:block'"), "http://pages.test/");
    EXPECT_EQ(w.pictureRequests.size(), static_cast<size_t>(WebView::kPicturesAtOnce));
    w.picturesFree = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Settle waits for parsing only, so this loop steps frames itself until all twelve are asked
    // for and none is open. The deadline makes a stalled queue fail instead of hang.
    while ((w.pictureRequests.size() < static_cast<size_t>(count) || w.picturesAsked > 0) &&
           std::chrono::steady_clock::now() < deadline)
        w.te.StepFrame();
    ASSERT_EQ(w.pictureRequests.size(), static_cast<size_t>(count));
    EXPECT_EQ(w.mostPicturesAsked, WebView::kPicturesAtOnce);
    ASSERT_EQ(w.pictureLimits.size(), static_cast<size_t>(count));
    for (int i = 0; i < WebView::kPicturesAtOnce; ++i)
        EXPECT_EQ(w.pictureLimits[i], WebDocumentContainer::kMaxPicturePixels) << i << ": nothing taken yet";
    // The next request goes out once one answer has been taken: 16,777,216 - 4,194,304 leaves
    // 12,582,912 pixels.
    EXPECT_EQ(w.pictureLimits[WebView::kPicturesAtOnce],
              WebDocumentContainer::kMaxPicturePixels - 2048 * 2048)
        << "one taken";
    // The last pictures are still asked for, with a limit of 0, after four have used the budget
    // up.
    EXPECT_EQ(w.pictureLimits.back(), 0) << "the budget spent";
}

// A picture decoded scaled down comes with its own size, which the page lays it out at.
TEST(WebViewPictureTest, APictureDecodedSmallerIsLaidOutAtItsOwnSize) {
    WebWorld w;
    // Works on a copy of the sprite: the pixels stay 10 x 5 while width and height say 40 x 20.
    auto scaled = std::make_shared<Sprite>(*WebWorld::Solid(kRed, 10, 5));
    scaled->width = 40;
    scaled->height = 20;
    w.pictures[Url(0)] = scaled;
    w.Show("<body style='margin:0'><img src='p0.png'></body>", "http://pages.test/");
    w.Settle();
    ASSERT_EQ(w.pictureLimits.size(), 1u);
    EXPECT_EQ(w.pictureLimits[0], WebDocumentContainer::kMaxPicturePixels);
    EXPECT_EQ(w.view->keptPictureSize(Url(0)), (std::pair{10, 5})) << "its pixels";
    // (37, 17) lies outside 10 x 5 but inside 40 x 20, so red here means the few pixels were
    // stretched over the stated size.
    EXPECT_PIXEL_NEAR(w.AtFromTop(37, 17), kRed, "drawn over its own size");
    EXPECT_PIXEL_NEAR(w.AtFromTop(45, 25), kWhite, "and no further");
}
