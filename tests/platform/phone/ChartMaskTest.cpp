#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/phone/chart/ChartMask.h"

using vesko::phone::ChartMask;
using vesko::phone::ChartPointShape;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 200 x 100 picture, clear, with a context clipped to a rectangle of it.
struct Picture {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);
    cairo_t* cr = cairo_create(surface);
    ChartMask mask;

    explicit Picture(double a_x = 0, double a_y = 0, double a_w = 200, double a_h = 100) {
        cairo_rectangle(cr, a_x, a_y, a_w, a_h);
        cairo_clip(cr);
        mask.Begin(cr);
    }
    ~Picture() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Alpha of the picture's pixel.
    int Alpha(int a_x, int a_y) {
        cairo_surface_flush(surface);
        const unsigned char* row =
            cairo_image_surface_get_data(surface) + a_y * cairo_image_surface_get_stride(surface);
        uint32_t pixel;
        std::memcpy(&pixel, row + 4 * a_x, 4);
        return static_cast<int>(pixel >> 24);
    }
};

}  // namespace

TEST(ChartMaskTest, ALineCoversThePixelsItsAreaCovers) {
    Picture p;
    // Three pixels wide about y 50: rows 49 and 50 whole, 48.5 to 49 and 51 to 51.5 half.
    p.mask.AddLine({{20, 50}, {180, 50}}, 3, 1);
    EXPECT_EQ(p.mask.At(100, 49), 255);
    EXPECT_EQ(p.mask.At(100, 50), 255);
    EXPECT_EQ(p.mask.At(100, 48), 128);
    EXPECT_EQ(p.mask.At(100, 51), 128);
    EXPECT_EQ(p.mask.At(100, 47), 0);
    EXPECT_EQ(p.mask.At(100, 52), 0);
    EXPECT_EQ(p.mask.At(19, 49), 255) << "a round end";
    EXPECT_GT(p.mask.At(18, 49), 64);
    EXPECT_LT(p.mask.At(18, 49), 192);
    EXPECT_EQ(p.mask.At(16, 49), 0);

    // A line thinner than a pixel covers its width.
    p.mask.AddLine({{20, 80.5}, {180, 80.5}}, 0.5, 1);
    EXPECT_EQ(p.mask.At(100, 80), 128);
    EXPECT_EQ(p.mask.At(100, 79) + p.mask.At(100, 81), 0);
}

TEST(ChartMaskTest, ALineIsTheUnionOfItsSegmentsAndAGapBreaksIt) {
    Picture p;
    // Back and forth over itself at half alpha: covered once.
    p.mask.AddLine({{20, 50.5}, {180, 50.5}, {20, 50.5}, {100, 50.5}}, 3, 0.5f);
    EXPECT_EQ(p.mask.At(100, 50), 128);
    EXPECT_EQ(p.mask.At(60, 50), 128);
    // A point that is no number: nothing between its neighbours.
    p.mask.AddLine({{20, 20.5}, {60, 20.5}, {kNaN, 20}, {140, 20.5}, {180, 20.5}}, 3, 1);
    EXPECT_EQ(p.mask.At(40, 20), 255);
    EXPECT_EQ(p.mask.At(100, 20), 0) << "no segment across the gap";
    EXPECT_EQ(p.mask.At(160, 20), 255);
}

TEST(ChartMaskTest, MarksLieOverEachOtherAsCairosOverOperatorLaysThem) {
    Picture p;
    const ChartMask::Stamp stamp = ChartMask::MakeStamp(ChartPointShape::Square, 10, 1, 1, 0.5f);
    ASSERT_EQ(stamp.width, 12);
    // Both stamps on whole pixels; the square inside them from their pixel 1 to 11.
    p.mask.AddStamp(stamp, 40, 20);
    EXPECT_EQ(p.mask.At(45, 25), 128);
    p.mask.AddStamp(stamp, 40, 20);
    EXPECT_EQ(p.mask.At(45, 25), 192) << "half over half";
    EXPECT_EQ(p.mask.At(40, 25), 0) << "the stamp's empty border";
    // Across the mask's edge only the part inside is laid; numbers far out or none are no marks.
    p.mask.AddStamp(stamp, 194, -5);
    EXPECT_EQ(p.mask.At(199, 0), 128);
    for (double far : {-1e30, 1e30, kNaN}) p.mask.AddStamp(stamp, far, far);
}

TEST(ChartMaskTest, PaintingCompositesTheColourInsideTheClipAndEmptiesTheMask) {
    Picture p(0, 0, 150, 100);
    // Across many tiles of the mask, and past the clip's right edge into nothing.
    auto diagonal = [](double a_x) { return -20.5 + (a_x + 50) * 141 / 300; };
    p.mask.AddLine({{-50, diagonal(-50)}, {250, diagonal(250)}}, 3, 1);
    p.mask.AddLine({{-1e9, 5.5}, {1e9, 5.5}}, 3, 1);
    EXPECT_EQ(p.mask.At(170, 5), 0) << "the mask ends at the clip";
    p.mask.Paint(p.cr, {1, 0, 0, 1});
    for (int x = 0; x < 150; x += 7) {
        EXPECT_EQ(p.Alpha(x, 5), 255) << x;
        const int y = static_cast<int>(std::floor(diagonal(x + 0.5)));
        if (y >= 0 && y < 100) {
            EXPECT_EQ(p.Alpha(x, y), 255) << "the diagonal at " << x;
        }
    }
    EXPECT_EQ(p.Alpha(160, 5), 0);
    EXPECT_EQ(p.Alpha(10, 90), 0);
    EXPECT_EQ(p.mask.At(100, static_cast<int>(diagonal(100.5))), 0) << "painted, the mask is empty";

    // The next series starts from nothing: painting an empty mask leaves the picture.
    cairo_set_operator(p.cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(p.cr);
    cairo_set_operator(p.cr, CAIRO_OPERATOR_OVER);
    p.mask.Paint(p.cr, {0, 1, 0, 1});
    EXPECT_EQ(p.Alpha(100, static_cast<int>(diagonal(100.5))), 0);
}

TEST(ChartMaskTest, AMaskBegunAgainIsEmptyWhateverItHeld) {
    Picture p;
    p.mask.AddLine({{20, 50}, {180, 50}}, 3, 1);
    p.mask.Begin(p.cr);
    EXPECT_EQ(p.mask.At(100, 50), 0) << "the same clip";
    p.mask.AddLine({{20, 50}, {180, 50}}, 3, 1);
    cairo_reset_clip(p.cr);
    cairo_rectangle(p.cr, 50, 10, 100, 80);
    cairo_clip(p.cr);
    p.mask.Begin(p.cr);
    EXPECT_EQ(p.mask.At(100, 50), 0) << "a smaller clip";
    EXPECT_EQ(p.mask.At(20, 50), 0) << "outside it";
    p.mask.Paint(p.cr, {1, 0, 0, 1});
    EXPECT_EQ(p.Alpha(100, 50), 0);
}

TEST(ChartMaskTest, DrawsOfOneColourInARowArePaintedOnceAndLookAsPaintedOneByOne) {
    const vesko::engine::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, halfRed{1, 0, 0, 0.5f};
    {
        Picture p;
        p.mask.Use(p.cr, red, true);
        p.mask.AddLine({{20, 50.5}, {180, 50.5}}, 3, 1);
        p.mask.Use(p.cr, green, true);
        EXPECT_EQ(p.mask.At(100, 50), 0) << "another colour: the red line is painted";
        EXPECT_EQ(p.Alpha(100, 50), 255);
    }
    {
        // Translucent lines of one colour lie over each other where they cross.
        Picture p;
        p.mask.Use(p.cr, halfRed, true);
        p.mask.AddLine({{20, 50.5}, {180, 50.5}}, 3, 0.5f);
        p.mask.Use(p.cr, halfRed, true);
        p.mask.AddLine({{100.5, 10}, {100.5, 90}}, 3, 0.5f);
        p.mask.Flush(p.cr);
        EXPECT_EQ(p.Alpha(60, 50), 128);
        EXPECT_EQ(p.Alpha(100, 50), 192) << "half over half";
    }
    {
        // Marks of the line's colour join its coverage: over it, as they would be painted.
        Picture p;
        p.mask.Use(p.cr, halfRed, true);
        p.mask.AddLine({{20, 50.5}, {180, 50.5}}, 3, 0.5f);
        p.mask.Use(p.cr, halfRed, false);
        EXPECT_EQ(p.Alpha(60, 50), 0) << "not painted yet";
        p.mask.AddStamp(ChartMask::MakeStamp(ChartPointShape::Square, 10, 1, 1, 0.5f), 54, 44);
        p.mask.Flush(p.cr);
        EXPECT_EQ(p.Alpha(60, 50), 192);
        EXPECT_EQ(p.Alpha(100, 50), 128);
    }
}

TEST(ChartMaskTest, CrowdedPointsOnTheLineAreLeftOutAndABendIsKept) {
    Picture straight, crowded, bent;
    straight.mask.AddLine({{20, 50.5}, {180, 50.5}}, 3, 1);
    std::vector<ChartMask::Point> points;
    for (int i = 0; i <= 160; ++i) points.push_back({20.0 + i, 50.5 + (i % 2 ? 0.05 : -0.05)});
    crowded.mask.AddLine(points, 3, 1);
    bent.mask.AddLine({{20, 50.5}, {100, 51.5}, {180, 50.5}}, 3, 1);
    for (int x = 18; x < 183; ++x)
        for (int y = 46; y < 56; ++y) {
            EXPECT_NEAR(crowded.mask.At(x, y), straight.mask.At(x, y), 26) << x << ", " << y;
        }
    EXPECT_EQ(straight.mask.At(100, 52), 0);
    EXPECT_GT(bent.mask.At(100, 52), 240) << "a pixel off the straight line";
}
