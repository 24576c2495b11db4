/*
 * Checks that a fill split into bands among helper threads leaves the same bytes as Cairo's own
 * fill or paint. Two surfaces are painted alike; one gets the banded fill, the other plain Cairo
 * under the same clip, transform and operator, and the whole pixel buffers are compared.
 * Translucent colours over an uneven background make a pixel blended twice show up. The last test,
 * on Linux only, ties the number of helpers to the cores the calling thread may use.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "platform/engine/render/BandedFill.h"
#include "platform/engine/render/RenderBands.h"

using namespace vesko::engine;

namespace {

constexpr int kW = 700, kH = 900;

// A target with something in every pixel to blend with: stripes of colour and of alpha.
cairo_surface_t* Painted(cairo_format_t a_format) {
    cairo_surface_t* s = cairo_image_surface_create(a_format, kW, kH);
    cairo_t* cr = cairo_create(s);
    // Stripes step by 7, which shares no factor with 3, 5, 11 or 13, so the four channels change
    // on cycles of different length. Alpha stays between 0.4 and 0.98, neither clear nor opaque.
    for (int y = 0; y < kH; y += 7) {
        cairo_rectangle(cr, 0, y, kW, 7);
        cairo_set_source_rgba(cr, (y % 3) / 3.0, (y % 5) / 5.0, (y % 11) / 11.0, 0.4 + (y % 13) / 21.0);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return s;
}

std::vector<uint8_t> Bytes(cairo_surface_t* a_s) {
    // Drawing still pending in Cairo has to reach the memory before it is read. The copy spans
    // stride * kH bytes, 2800 * 900 here, and outlives the surface.
    cairo_surface_flush(a_s);
    const uint8_t* d = cairo_image_surface_get_data(a_s);
    return {d, d + static_cast<size_t>(cairo_image_surface_get_stride(a_s)) * kH};
}

}  // namespace

// A large fill on whole pixels is shared among helper threads and gives the bytes of one cairo_fill, under
// the clips and transforms a frame draws with; what it cannot do as Cairo would it leaves to Cairo.
TEST(BandedFillTest, ALargeFillInBandsGivesTheBytesOfOneCairoFill) {
    struct Case {
        const char* name;
        Rect rect;
        Color color;
        std::function<void(cairo_t*)> setup;
        bool banded;
        cairo_format_t format = CAIRO_FORMAT_ARGB32;
    };
    const Color dim{0, 0, 0, 0.5f};
    const auto none = [](cairo_t*) {};
    const Case cases[] = {
        {"a dim over the whole target", {0, 0, kW, kH}, dim, none, true},
        {"an opaque background", {0, 0, kW, kH}, Color{0.94f, 0.94f, 0.92f, 1}, none, true},
        {"a faint colour", {0, 0, kW, kH}, Color{0.3f, 0.7f, 0.2f, 0.07f}, none, true},
        {"past the target's edges", {-40, -30, kW + 90, kH + 70}, dim, none, true},
        {"flipped as the screen is",
         {0, 0, kW, kH},
         dim,
         [](cairo_t* a_cr) {
             cairo_matrix_t m;
             cairo_matrix_init(&m, 1, 0, 0, -1, 0, kH);
             cairo_set_matrix(a_cr, &m);
         },
         true},
        {"scaled by a half onto whole pixels",
         {0, 0, 2 * kW, 2 * kH},
         dim,
         [](cairo_t* a_cr) { cairo_scale(a_cr, 0.5, 0.5); },
         true},
        {"under boxes of damage",
         {0, 0, kW, kH},
         dim,
         [](cairo_t* a_cr) {
             // The boxes overlap in x 200 to 510 and y 250 to 320. A clip is their union, so the
             // dim may darken that area only once.
             cairo_rectangle(a_cr, 10, 20, 500, 300);
             cairo_rectangle(a_cr, 200, 250, 480, 600);
             cairo_clip(a_cr);
         },
         true},
        {"clipped around a cover",
         {0, 0, kW, kH},
         dim,
         [](cairo_t* a_cr) {
             // Four boxes leave a hole from (50, 100) to (650, 800) that the fill may not touch.
             cairo_rectangle(a_cr, 0, 0, kW, 100);
             cairo_rectangle(a_cr, 0, 800, kW, 100);
             cairo_rectangle(a_cr, 0, 100, 50, 700);
             cairo_rectangle(a_cr, 650, 100, 50, 700);
             cairo_clip(a_cr);
         },
         true},
        {"on a target without alpha", {0, 0, kW, kH}, dim, none, true, CAIRO_FORMAT_RGB24},
        {"placed by a fraction", {0.5f, 0, kW, kH}, dim, none, false},
        {"turned", {0, 0, kW, kH}, dim, [](cairo_t* a_cr) { cairo_rotate(a_cr, 0.1); }, false},
        {"under a round clip",
         {0, 0, kW, kH},
         dim,
         [](cairo_t* a_cr) {
             // 6.3 is a little over a full turn. The circle's edge covers pixels in part, which a
             // clip made of whole-pixel boxes does not.
             cairo_arc(a_cr, 350, 450, 300, 0, 6.3);
             cairo_clip(a_cr);
         },
         false},
        {"inside a group", {0, 0, kW, kH}, dim, [](cairo_t* a_cr) { cairo_push_group(a_cr); }, false},
        {"with another operator",
         {0, 0, kW, kH},
         dim,
         [](cairo_t* a_cr) { cairo_set_operator(a_cr, CAIRO_OPERATOR_ADD); },
         false},
    };
    RenderBands bands;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cairo_surface_t* banded = Painted(c.format);
        cairo_surface_t* plain = Painted(c.format);
        cairo_t* cr = cairo_create(banded);
        c.setup(cr);
        const bool took = BandedFill::Fill(cr, c.rect, c.color, bands);
        EXPECT_EQ(took, c.banded);
        // Having declined, Fill must not have drawn anything: this half-transparent fill would
        // then go down twice and the bytes would differ.
        if (!took) {
            cairo_rectangle(cr, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
            cairo_set_source_rgba(cr, c.color.r, c.color.g, c.color.b, c.color.a);
            cairo_fill(cr);
        }
        // Only the group case gets here: pushing a group redirects drawing to a surface of its
        // own, and popping and painting it brings the result back to the target that is compared.
        if (cairo_get_group_target(cr) != banded) {
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        cr = cairo_create(plain);
        c.setup(cr);
        cairo_rectangle(cr, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
        cairo_set_source_rgba(cr, c.color.r, c.color.g, c.color.b, c.color.a);
        cairo_fill(cr);
        if (cairo_get_group_target(cr) != plain) {
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        EXPECT_TRUE(Bytes(banded) == Bytes(plain));
        cairo_surface_destroy(banded);
        cairo_surface_destroy(plain);
    }
}

// Worth goes by the pixels that would be painted: 700 x 900 is 630000, 300 x 300 only 90000.
TEST(BandedFillTest, OnlyLargeFillsOnWholePixelsAreWorthSharing) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_t* cr = cairo_create(s);
    EXPECT_TRUE(BandedFill::Worth(cr, {0, 0, kW, kH}));
    EXPECT_FALSE(BandedFill::Worth(cr, {0, 0, 300, 300})) << "small";
    EXPECT_FALSE(BandedFill::Worth(cr, {0.25f, 0, kW, kH})) << "off whole pixels";
    // The clip stays on the context, so this check comes last: it leaves 60 * 40 = 2400 pixels of
    // a large rectangle.
    cairo_rectangle(cr, 100, 100, 60, 40);
    cairo_clip(cr);
    EXPECT_FALSE(BandedFill::Worth(cr, {0, 0, kW, kH})) << "clipped to a small box";
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

// A frame's clear puts its colour down with SOURCE: in bands it gives the bytes of one paint, under the
// clips a frame clears with.
TEST(BandedFillTest, AClearInBandsGivesTheBytesOfOnePaint) {
    struct Case {
        const char* name;
        Color color;
        std::function<void(cairo_t*)> clip;
        cairo_format_t format = CAIRO_FORMAT_ARGB32;
    };
    const Color screen{0.96f, 0.96f, 0.98f, 1};
    const auto none = [](cairo_t*) {};
    const Case cases[] = {
        {"the whole screen", screen, none},
        {"a translucent target's clear", Color{0.2f, 0.4f, 0.6f, 0.3f}, none},
        {"a clear to nothing", Color{0, 0, 0, 0}, none},
        {"on a target without alpha", screen, none, CAIRO_FORMAT_RGB24},
        {"under boxes of damage", screen,
         [](cairo_t* a_cr) {
             cairo_rectangle(a_cr, 10, 20, 500, 300);
             cairo_rectangle(a_cr, 200, 250, 480, 600);
             cairo_clip(a_cr);
         }},
        {"around a cover", screen,
         [](cairo_t* a_cr) {
             cairo_rectangle(a_cr, 0, 0, kW, 130);
             cairo_rectangle(a_cr, 0, 770, kW, 130);
             cairo_rectangle(a_cr, 0, 130, 33, 640);
             cairo_rectangle(a_cr, 667, 130, 33, 640);
             cairo_clip(a_cr);
         }},
    };
    RenderBands bands;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cairo_surface_t* banded = Painted(c.format);
        cairo_surface_t* plain = Painted(c.format);
        cairo_t* cr = cairo_create(banded);
        c.clip(cr);
        // SOURCE replaces the target's pixels, alpha included, where the default operator would
        // blend: a clear to nothing would then change no byte at all.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // There is no fallback here: the bands have to take each of these clears, else the target
        // keeps its stripes.
        EXPECT_TRUE(BandedFill::Fill(cr, {0, 0, kW, kH}, c.color, bands));
        cairo_destroy(cr);
        cr = cairo_create(plain);
        c.clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, c.color.r, c.color.g, c.color.b, c.color.a);
        cairo_paint(cr);
        cairo_destroy(cr);
        EXPECT_TRUE(Bytes(banded) == Bytes(plain));
        cairo_surface_destroy(banded);
        cairo_surface_destroy(plain);
    }
}

#if defined(__linux__)
// Helpers beyond the cores the process may run on only take turns with the thread that draws, which then
// waits for a band a descheduled helper holds: a drawing thread kept to fewer cores gets fewer helpers.
TEST(RenderBandsTest, HelpersAreNoMoreThanTheCoresThisThreadMayUse) {
    cpu_set_t original;
    // A pid of 0 means the calling thread, so only its own mask is read and changed.
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    // The allowed cores need not start at 0 or be consecutive, so their numbers are collected and
    // picked from.
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &original)) cpus.push_back(c);
    // Every thread of the test after this one runs where it did before, whatever fails.
    struct Restore {
        // Holds a reference, so the mask has to outlive it; being declared later, it is destroyed
        // first. The destructor also runs when an ASSERT returns early.
        const cpu_set_t& set;
        ~Restore() { sched_setaffinity(0, sizeof set, &set); }
    } restore{original};
    for (const int allowed : {1, 2}) {
        SCOPED_TRACE(allowed);
        if (static_cast<int>(cpus.size()) < allowed) continue;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int i = 0; i < allowed; ++i) CPU_SET(cpus[static_cast<size_t>(i)], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        {
            RenderBands bands(5);
            std::vector<int> runs(12, 0);
            // Each band number has its own counter, so different bands never write the same
            // element, and a count other than 1 shows a band skipped or run twice.
            bands.Run(static_cast<int>(runs.size()),
                      [&](int a_nBand) { ++runs[static_cast<size_t>(a_nBand)]; });
            // The drawing thread takes one of the cores itself: one core gives no helper, two give
            // one, though 5 was passed in. With no helper the 12 bands still have to run.
            EXPECT_EQ(bands.helpers(), allowed - 1);
            EXPECT_EQ(runs, std::vector<int>(runs.size(), 1));
        }
    }
}
#endif
