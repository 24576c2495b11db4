/*
 * Holds a direct copy of pixel rows to what Cairo makes of the same copy. One helper paints a grey
 * target, sets an optional round clip, and then copies a patterned picture either by rows or
 * through Cairo, returning the target's pixels. A case taken by rows is run again through Cairo
 * and must match; a case that is declined must leave the grey target as it was.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/phone/map/MapBandWorkers.h"
#include "platform/phone/map/MapPictureCopy.h"

using namespace vesko::phone;

namespace {

// Side of the square target. The round clip, centred at 150 with radius 90, lies wholly inside it.
constexpr int kSide = 300;

// A picture whose every pixel differs from its neighbours, so that a row or column out of place shows.
cairo_surface_t* Pattern(cairo_format_t a_format, int a_nWidth, int a_nHeight) {
    // The caller owns the surface and must destroy it, as Copied does once the pixels are read.
    cairo_surface_t* s = cairo_image_surface_create(a_format, a_nWidth, a_nHeight);
    cairo_surface_flush(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < a_nHeight; ++y) {
        unsigned char* row = cairo_image_surface_get_data(s) + y * stride;
        for (int x = 0; x < a_nWidth; ++x) {
            // One step right adds 7 and one step down adds 131, so neighbours also differ in the
            // low byte, the part an eight-bit picture keeps.
            const uint32_t v = static_cast<uint32_t>((x * 7 + y * 131) & 0xffffff);
            if (a_format == CAIRO_FORMAT_A8)
                row[x] = static_cast<unsigned char>(v);
            else if (a_format == CAIRO_FORMAT_RGB24)
                reinterpret_cast<uint32_t*>(row)[x] = v;  // the unused byte left clear
            else
                reinterpret_cast<uint32_t*>(row)[x] = 0xff000000u | v;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// A pixel, without the unused byte of an opaque one, or the alpha of an eight-bit picture.
uint32_t PixelAt(cairo_surface_t* a_s, int a_x, int a_y) {
    // The stride is in bytes, so the row is found before the pointer is read as four-byte pixels.
    // Pending drawing must be flushed first.
    const unsigned char* row = cairo_image_surface_get_data(a_s) + a_y * cairo_image_surface_get_stride(a_s);
    const cairo_format_t format = cairo_image_surface_get_format(a_s);
    if (format == CAIRO_FORMAT_A8) return row[a_x];
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[a_x];
    return format == CAIRO_FORMAT_RGB24 ? pixel & 0xffffff : pixel;
}

// fromX and fromY place the picture's top left corner on the target, and x, y, width and height
// are the rectangle to fill from it. The picture may start before the rectangle, but rows are
// taken only if it covers what is to be filled.
struct CopySetup {
    double fromX, fromY, x, y;
    int width, height;
    bool roundClip = false;
    cairo_format_t format = CAIRO_FORMAT_RGB24;
    cairo_format_t fromFormat = CAIRO_FORMAT_RGB24;
};

// The target's pixels after the copy over a grey target; whether the row copy took it.
std::vector<uint32_t> Copied(const CopySetup& a_s, bool a_bRows, bool& a_bTaken, MapBandWorkers& a_workers) {
    cairo_surface_t* from = Pattern(a_s.fromFormat, 200, 170);
    cairo_surface_t* target = cairo_image_surface_create(a_s.format, kSide, kSide);
    cairo_t* cr = cairo_create(target);
    // A known grey, so that a pixel the copy should not have touched can be told from a copied
    // one.
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
    if (a_s.roundClip) {
        // Without antialiasing the clip takes a pixel whole or not at all, so no blended rim
        // enters the comparison.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_arc(cr, 150, 150, 90, 0, 2 * M_PI);
        cairo_clip(cr);
    }
    // The row copy is not even called when a_bRows is false, and a_bTaken is then false.
    a_bTaken = a_bRows && CopyPictureRows(cr, from, a_s.fromX, a_s.fromY, a_s.x, a_s.y, a_s.width, a_s.height,
                                          a_workers);
    // Depends on what was asked, not on whether the rows were taken: after a refusal nothing is
    // drawn instead, and the caller can see that the target was left alone.
    if (!a_bRows) {
        // SOURCE replaces the target's pixels, alpha included, where the default operator would
        // blend over them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, from, a_s.fromX, a_s.fromY);
        cairo_rectangle(cr, a_s.x, a_s.y, a_s.width, a_s.height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // The pixels are read straight from memory below, so Cairo must have finished writing them.
    cairo_surface_flush(target);
    std::vector<uint32_t> px;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) px.push_back(PixelAt(target, x, y));
    cairo_surface_destroy(target);
    cairo_surface_destroy(from);
    return px;
}

}  // namespace

// Where the rows can be copied they give Cairo's pixels; elsewhere nothing is touched and Cairo is left
// to do it.
TEST(MapPictureCopyTest, RowsCopiedAreCairosCopyAndTheRestIsLeftToCairo) {
    struct Case {
        const char* name;
        CopySetup setup;
        bool rows;  // taken as rows
    };
    const Case cases[] = {
        {"the picture at the rectangle's corner", {10, 20, 10, 20, 200, 170}, true},
        {"the picture ahead of the rectangle", {-30, -40, 5, 7, 150, 110}, true},
        {"the rectangle past the target's sides", {150, 200, 160, 210, 40, 30}, true},
        {"a rectangle wholly outside", {400, 400, 400, 400, 10, 10}, true},
        {"the picture short of the rectangle", {50, 50, 10, 10, 200, 170}, false},
        {"a part pixel", {10.5, 20, 10, 20, 100, 100}, false},
        {"a round clip", {40, 40, 40, 40, 200, 170, true}, false},
        {"an opaque picture onto one with alpha",
         {10, 20, 10, 20, 100, 100, false, CAIRO_FORMAT_ARGB32},
         true},
        {"a picture with alpha onto an opaque one",
         {10, 20, 10, 20, 100, 100, false, CAIRO_FORMAT_RGB24, CAIRO_FORMAT_ARGB32},
         false},
        {"pixels of one byte", {10, 20, 10, 20, 100, 100, false, CAIRO_FORMAT_A8, CAIRO_FORMAT_A8}, false},
    };
    MapBandWorkers workers;
    for (const Case& c : cases) {
        bool taken = false, unused = false;
        const std::vector<uint32_t> rows = Copied(c.setup, true, taken, workers);
        EXPECT_EQ(taken, c.rows) << c.name;
        if (!taken) {
            // An empty rectangle drawn through Cairo adds nothing, which leaves the grey target
            // with the same format and clip to compare with.
            const std::vector<uint32_t> untouched =
                Copied({0, 0, 0, 0, 0, 0, c.setup.roundClip, c.setup.format}, false, unused, workers);
            EXPECT_EQ(rows, untouched) << c.name << ": nothing drawn when it declines";
            continue;
        }
        const std::vector<uint32_t> viaCairo = Copied(c.setup, false, unused, workers);
        int differing = 0;
        // Counting keeps a failure readable: a mismatch prints one number instead of two lists of
        // 90,000 pixels.
        for (size_t i = 0; i < rows.size(); ++i) differing += rows[i] != viaCairo[i];
        EXPECT_EQ(differing, 0) << c.name;
    }
}
