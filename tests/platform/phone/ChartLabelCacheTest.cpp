/*
 * Checks the chart's label cache from two sides: which layouts it keeps from one drawing to the
 * next, and that its own drawing of a label equals Pango's byte for byte. Get returns the label
 * for a text and size, laying it out if the cache has none; EndDrawing closes a drawing and drops
 * the labels not asked for since the last one; Show draws a label on a cairo context. Reuse is
 * seen by comparing layout pointers.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstring>

#include "platform/phone/chart/ChartLabelCache.h"

using vesko::phone::ChartLabelCache;

TEST(ChartLabelCacheTest, ALabelIsLaidOutOnceWhileDrawingsUseIt) {
    ChartLabelCache cache;
    const vesko::engine::TextLayout* first = cache.Get("37.5", 24).layout.get();
    EXPECT_EQ(cache.Get("37.5", 24).layout.get(), first) << "the same drawing";
    cache.EndDrawing();
    EXPECT_EQ(cache.Get("37.5", 24).layout.get(), first) << "the next drawing";
    // The first layout is still held by the cache, so a new one cannot sit at its address and a
    // different pointer proves a different layout.
    EXPECT_NE(cache.Get("37.5", 30).layout.get(), first) << "another size";
    EXPECT_NE(cache.Get("37.6", 24).layout.get(), first) << "another text";
    EXPECT_GT(cache.Get("37.5", 30).size.x, cache.Get("37.5", 24).size.x);
}

TEST(ChartLabelCacheTest, ADrawingDropsTheLabelsItDidNotUse) {
    ChartLabelCache cache;
    for (int i = 0; i < 10; ++i) cache.Get(std::to_string(i), 24);
    cache.EndDrawing();
    EXPECT_EQ(cache.size(), 10u);
    cache.Get("3", 24);
    cache.Get("new", 24);
    cache.EndDrawing();
    // Only "3", kept from the ten, and "new" were asked for in this drawing; the other nine go.
    EXPECT_EQ(cache.size(), 2u);
    cache.EndDrawing();
    EXPECT_EQ(cache.size(), 0u) << "a drawing without labels";
}

TEST(ChartLabelCacheTest, TheLinesOfALabelAreCentredOnEachOther) {
    ChartLabelCache cache;
    const ChartLabelCache::Label& label = cache.Get("12-01\n0:00", 24);
    EXPECT_EQ(label.layout->lineCount(), 2);
    // Centring needs a width to centre in, so a label of several lines gets one, while a single
    // line goes without.
    EXPECT_EQ(label.layout->style().width, label.size.x + 1) << "laid out as wide as its widest line";
    EXPECT_EQ(cache.Get("0:00", 24).layout->style().width, -1) << "one line is not wrapped";
}

// A label drawn from its glyphs lies on the very pixels Pango draws it on: at whole and fractional origins,
// at the chart's scales, flipped as the chart's y-up space draws it, with several lines, other scripts and
// tagged sizes; a coloured label goes through Pango itself.
TEST(ChartLabelCacheTest, ALabelDrawnFromItsGlyphsHasPangosPixels) {
    struct Case {
        const char* text;
        bool plain;
    };
    const Case cases[] = {{"38.4", true},
                          {"37.2ml", true},
                          {"12-01\n10:00", true},
                          {"해열제 5ml", true},
                          {"<size=30>37</size>.5", true},
                          {"<b>38</b>.0\n<i>ok</i>", true},
                          {"<color=#FF0000>38.0</color>", false}};
    const double scales[] = {0.45, 1, 2.5};
    const double origins[][2] = {{10, 12}, {10.3, 12.71}, {33.49, 7.5}, {51.123, 40.876}};
    ChartLabelCache cache;
    for (const Case& c : cases) {
        const ChartLabelCache::Label& label = cache.Get(c.text, 24);
        EXPECT_EQ(label.plainGlyphs, c.plain) << c.text;
        for (double scale : scales)
            for (const auto& origin : origins) {
                cairo_surface_t* pictures[2];
                for (int i = 0; i < 2; ++i) {
                    pictures[i] = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 120);
                    cairo_t* cr = cairo_create(pictures[i]);
                    // The chart's space: y up, scaled to device pixels, the label flipped back upright.
                    cairo_translate(cr, 0, 120);
                    cairo_scale(cr, scale, -scale);
                    // Dividing by the scale makes the shift 60 device pixels at each scale. For
                    // scale 2.5 and origin y 12 the label starts at 120 - 2.5 * (12 + 24) = 30
                    // pixels from the top.
                    cairo_translate(cr, origin[0], origin[1] + 60 / scale);
                    cairo_scale(cr, 1, -1);
                    cairo_set_source_rgba(cr, 0.12, 0.44, 0.7, 1);
                    // Picture 0 is Pango's own drawing, the reference; picture 1 is the cache's,
                    // under the same transform and colour.
                    if (i == 0) {
                        cairo_move_to(cr, 0, 0);
                        pango_cairo_show_layout(cr, label.layout->pangoLayout());
                    } else {
                        cache.Show(cr, label);
                    }
                    cairo_destroy(cr);
                    // Cairo must finish pending drawing before the bytes are read directly.
                    cairo_surface_flush(pictures[i]);
                }
                const int bytes = cairo_image_surface_get_stride(pictures[0]) * 120;
                const unsigned char* a = cairo_image_surface_get_data(pictures[0]);
                const unsigned char* b = cairo_image_surface_get_data(pictures[1]);
                int inked = 0;
                for (int i = 0; i < bytes; ++i) inked += a[i] != 0;
                // Guards the comparison below, which two empty pictures would pass.
                EXPECT_GT(inked, 20) << c.text << " at " << scale << " drew something";
                EXPECT_EQ(std::memcmp(a, b, static_cast<size_t>(bytes)), 0)
                    << c.text << " at scale " << scale << ", origin " << origin[0] << ", " << origin[1];
                for (cairo_surface_t* p : pictures) cairo_surface_destroy(p);
            }
    }
}
