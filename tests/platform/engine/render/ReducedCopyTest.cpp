// Pictures drawn well under their size are reduced once; a large reduction is shared out in bands of rows.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/render/RenderBands.h"
#include "platform/engine/render/SpriteSurfaces.h"

using namespace vesko::engine;

namespace {

// Every byte the same: a picture of one colour, which is drawn as a fill.
std::shared_ptr<const PixelData> OneColour(int a_nW, int a_nH) {
    auto p = std::make_shared<PixelData>();
    p->width = a_nW;
    p->height = a_nH;
    p->rgba.assign(static_cast<size_t>(a_nW) * a_nH * 4, 200);
    return p;
}

// Detail in every pixel, some of it see-through, so that a band sampling the wrong rows shows.
std::shared_ptr<const PixelData> Pixels(int a_nW, int a_nH) {
    auto p = std::make_shared<PixelData>();
    p->width = a_nW;
    p->height = a_nH;
    p->rgba.resize(static_cast<size_t>(a_nW) * a_nH * 4);
    for (int y = 0; y < a_nH; ++y)
        for (int x = 0; x < a_nW; ++x) {
            uint8_t* px = &p->rgba[(static_cast<size_t>(y) * a_nW + x) * 4];
            px[0] = static_cast<uint8_t>((x * 37 + y * 11) % 256);
            px[1] = static_cast<uint8_t>((x * 5 + y * 53) % 256);
            px[2] = static_cast<uint8_t>((x * y) % 256);
            px[3] = static_cast<uint8_t>(x % 7 == 0 ? 128 : 255);
        }
    return p;
}

// The reduction as one paint of the whole copy.
std::vector<uint8_t> OnePaint(cairo_surface_t* a_source, int a_nW, int a_nH) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a_nW, a_nH);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, static_cast<double>(a_nW) / cairo_image_surface_get_width(a_source),
                static_cast<double>(a_nH) / cairo_image_surface_get_height(a_source));
    cairo_set_source_surface(cr, a_source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const uint8_t* d = cairo_image_surface_get_data(s);
    std::vector<uint8_t> out(d, d + static_cast<size_t>(cairo_image_surface_get_stride(s)) * a_nH);
    cairo_surface_destroy(s);
    return out;
}

std::vector<uint8_t> Bytes(cairo_surface_t* a_s) {
    cairo_surface_flush(a_s);
    const uint8_t* d = cairo_image_surface_get_data(a_s);
    return {d, d + static_cast<size_t>(cairo_image_surface_get_stride(a_s)) *
                       cairo_image_surface_get_height(a_s)};
}

}  // namespace

// Every band of a shared reduction samples its rows as one paint of the whole would, to within the rounding
// of its place (1 in a channel), the same on every run; small ones are that one paint.
TEST(ReducedCopyTest, ABandedReductionIsTheWholeOneWithinOne) {
    struct Case {
        int srcW, srcH, w, h;
        bool banded;
    };
    const Case cases[] = {
        {512, 512, 379, 284, true},   // rows not a whole number of bands
        {1024, 768, 301, 227, true},  //
        {2000, 1500, 100, 33, true},  // a band of one row at the end
        {640, 480, 37, 400, true},    // stretched one way, reduced the other
        {1200, 1200, 1, 64, true},    // one column
        {200, 150, 100, 75, false},   // too small to share: one paint
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.srcW) + "x" + std::to_string(c.srcH) + " to " + std::to_string(c.w) +
                     "x" + std::to_string(c.h));
        const std::shared_ptr<const PixelData> pixels = Pixels(c.srcW, c.srcH);
        SpriteSurfaces surfaces;
        const Color32 white{255, 255, 255, 255};
        cairo_surface_t* whole = surfaces.Tinted(pixels.get(), pixels, white);
        ASSERT_NE(whole, nullptr);
        cairo_surface_t* reduced = surfaces.Reduced(pixels.get(), pixels, white, c.w, c.h);
        ASSERT_NE(reduced, whole);
        ASSERT_EQ(cairo_image_surface_get_width(reduced), c.w);
        ASSERT_EQ(cairo_image_surface_get_height(reduced), c.h);
        const std::vector<uint8_t> got = Bytes(reduced);
        const std::vector<uint8_t> want = OnePaint(whole, c.w, c.h);
        ASSERT_EQ(got.size(), want.size());
        int worst = 0;
        for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
        EXPECT_LE(worst, 1);
        if (!c.banded) {
            EXPECT_EQ(worst, 0);
        }
        SpriteSurfaces again;
        EXPECT_EQ(Bytes(again.Reduced(pixels.get(), pixels, white, c.w, c.h)), got);
    }
}

// Every band of every run is run once, whichever thread takes it, and a run returns only when all have.
TEST(ReducedCopyTest, BandWorkersRunEveryBandOnce) {
    RenderBands bands(3);
    for (int n : {0, 1, 2, 7, 64}) {
        SCOPED_TRACE(n);
        for (int run = 0; run < 20; ++run) {
            std::vector<std::atomic<int>> ran(static_cast<size_t>(n));
            bands.Run(n, [&](int a_nBand) { ran[static_cast<size_t>(a_nBand)].fetch_add(1); });
            for (int b = 0; b < n; ++b) ASSERT_EQ(ran[static_cast<size_t>(b)].load(), 1) << "band " << b;
        }
    }
}

// Reductions made ahead, several at once on the helpers, are the copies each draw would make on its own, kept
// under their own picture, colour and size; only pictures never reduced get one, and a large one is left to
// the draw, which shares it out in bands.
TEST(ReducedCopyTest, ReductionsMadeAheadAreTheCopiesADrawMakes) {
    const std::shared_ptr<const PixelData> photo = Pixels(240, 240);
    const std::shared_ptr<const PixelData> other = Pixels(200, 150);
    const std::shared_ptr<const PixelData> large = Pixels(1024, 768);
    const std::shared_ptr<const PixelData> seen = Pixels(180, 180);
    const std::shared_ptr<const PixelData> flat = OneColour(240, 240);
    const Color32 white{255, 255, 255, 255}, tint{200, 120, 40, 255};
    struct Case {
        std::shared_ptr<const PixelData> pixels;
        Color32 rgb;
        int w, h;
        bool ahead;
    };
    const Case cases[] = {
        {photo, white, 96, 96, true},
        {photo, white, 150, 60, false},   // a second size of it: drawn on its own
        {photo, tint, 96, 96, false},     // and a second colour
        {other, white, 96, 96, true},     // another picture, same size
        {photo, white, 96, 96, true},     // asked twice
        {seen, white, 96, 96, false},     // reduced before: its kept copies are not pushed out by a guess
        {large, white, 379, 284, false},  // banded by the draw
        {flat, white, 96, 96, false},     // one colour: drawn as a fill, never reduced
    };
    std::vector<SpriteSurfaces::Wanted> wanted;
    for (const Case& c : cases) wanted.push_back({c.pixels, c.rgb, c.w, c.h});
    SpriteSurfaces surfaces;
    for (int i = 0; i < 3; ++i) surfaces.Reduced(seen.get(), seen, white, 40 + i, 40);
    surfaces.ReduceAhead(wanted);
    EXPECT_TRUE(surfaces.HasReduced(seen.get(), seen, white, 40, 40));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels->width) + " to " + std::to_string(c.w) + "x" +
                     std::to_string(c.h) + " in " + std::to_string(c.rgb.b));
        EXPECT_EQ(surfaces.HasReduced(c.pixels.get(), c.pixels, c.rgb, c.w, c.h), c.ahead);
        SpriteSurfaces alone;
        // The picture's own surface, converted with the others, is its own.
        ASSERT_NE(surfaces.Get(c.pixels.get(), c.pixels), nullptr);
        EXPECT_EQ(surfaces.Get(c.pixels.get(), c.pixels)->uniform, c.pixels == flat);
        EXPECT_EQ(Bytes(surfaces.Get(c.pixels.get(), c.pixels)->surface),
                  Bytes(alone.Get(c.pixels.get(), c.pixels)->surface));
        cairo_surface_t* kept = surfaces.Reduced(c.pixels.get(), c.pixels, c.rgb, c.w, c.h);
        ASSERT_EQ(cairo_image_surface_get_width(kept), c.w);
        ASSERT_EQ(cairo_image_surface_get_height(kept), c.h);
        EXPECT_EQ(surfaces.Reduced(c.pixels.get(), c.pixels, c.rgb, c.w, c.h), kept);  // not made again
        EXPECT_EQ(Bytes(kept), Bytes(alone.Reduced(c.pixels.get(), c.pixels, c.rgb, c.w, c.h)));
    }
}

// Pixel blocks of the same bytes (one picture loaded for several rows) share one surface and the copies
// reduced from it, which are the ones each would make alone; a block differing in one pixel, or of another
// size, or too large to be compared, makes its own, and so does one whose twin went before it was drawn.
TEST(ReducedCopyTest, PicturesOfTheSameBytesShareTheirSurfaceAndCopies) {
    const auto copyOf = [](const std::shared_ptr<const PixelData>& a_p) {
        return std::make_shared<const PixelData>(*a_p);
    };
    const std::shared_ptr<const PixelData> photo = Pixels(240, 240);
    auto touched = std::make_shared<PixelData>(*photo);
    touched->rgba[4 * 1 + 2] ^= 0x40;  // pixel 1: between the pixels a block is first told apart by
    auto wider = std::make_shared<PixelData>(*Pixels(241, 240));
    std::copy(photo->rgba.begin(), photo->rgba.end(), wider->rgba.begin());  // the same leading bytes
    const std::shared_ptr<const PixelData> large = Pixels(600, 600);
    const Color32 white{255, 255, 255, 255}, tint{200, 120, 40, 255};
    struct Case {
        const char* what;
        std::shared_ptr<const PixelData> first, second;
        Color32 rgb;
        bool shared;
    };
    const Case cases[] = {
        {"the same bytes", photo, copyOf(photo), white, true},
        {"the same bytes, tinted", photo, copyOf(photo), tint, true},
        {"one pixel differs", photo, touched, white, false},
        {"another size", photo, wider, white, false},
        {"too large to compare", large, copyOf(large), white, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int w = c.first->width * 2 / 5, h = c.first->height * 2 / 5;
        SpriteSurfaces surfaces;
        cairo_surface_t* first = surfaces.Reduced(c.first.get(), c.first, c.rgb, w, h);
        cairo_surface_t* second = surfaces.Reduced(c.second.get(), c.second, c.rgb, w, h);
        EXPECT_EQ(first == second, c.shared);
        EXPECT_EQ(
            surfaces.Get(c.first.get(), c.first)->surface == surfaces.Get(c.second.get(), c.second)->surface,
            c.shared);
        SpriteSurfaces alone;
        EXPECT_EQ(Bytes(second), Bytes(alone.Reduced(c.second.get(), c.second, c.rgb, w, h)));
        EXPECT_EQ(Bytes(surfaces.Get(c.second.get(), c.second)->surface),
                  Bytes(alone.Get(c.second.get(), c.second)->surface));
    }
    // What is shared outlives the pixels it was made for, and passes on to the next block of those bytes.
    {
        SpriteSurfaces surfaces;
        std::shared_ptr<const PixelData> first = copyOf(photo);
        const std::shared_ptr<const PixelData> second = copyOf(photo);
        cairo_surface_t* copy = surfaces.Reduced(first.get(), first, white, 96, 96);
        ASSERT_EQ(surfaces.Reduced(second.get(), second, white, 96, 96), copy);
        first.reset();
        surfaces.Sweep();
        EXPECT_EQ(surfaces.size(), 1u);
        const std::shared_ptr<const PixelData> third = copyOf(photo);
        ASSERT_NE(surfaces.Get(third.get(), third), nullptr);
        EXPECT_TRUE(surfaces.HasReduced(third.get(), third, white, 96, 96));
        EXPECT_EQ(surfaces.Reduced(third.get(), third, white, 96, 96), copy);
        SpriteSurfaces alone;
        EXPECT_EQ(Bytes(copy), Bytes(alone.Reduced(photo.get(), photo, white, 96, 96)));
    }
    // A block that went, not yet swept, is never compared: its bytes are gone.
    {
        SpriteSurfaces surfaces;
        std::shared_ptr<const PixelData> gone = copyOf(photo);
        cairo_surface_t* copy = surfaces.Reduced(gone.get(), gone, white, 96, 96);
        gone.reset();
        const std::shared_ptr<const PixelData> next = copyOf(photo);
        ASSERT_NE(surfaces.Get(next.get(), next), nullptr);
        EXPECT_FALSE(surfaces.HasReduced(next.get(), next, white, 96, 96));
        cairo_surface_t* made = surfaces.Reduced(next.get(), next, white, 96, 96);
        EXPECT_NE(made, copy);
        EXPECT_EQ(Bytes(made), Bytes(SpriteSurfaces().Reduced(photo.get(), photo, white, 96, 96)));
    }
    // Reduced ahead together, blocks of the same bytes get one copy between them.
    {
        SpriteSurfaces surfaces;
        const std::shared_ptr<const PixelData> a = copyOf(photo), b = copyOf(photo), other = Pixels(200, 150);
        surfaces.ReduceAhead({{a, white, 96, 96}, {b, white, 96, 96}, {other, white, 96, 96}});
        EXPECT_TRUE(surfaces.HasReduced(a.get(), a, white, 96, 96));
        EXPECT_TRUE(surfaces.HasReduced(b.get(), b, white, 96, 96));
        EXPECT_TRUE(surfaces.HasReduced(other.get(), other, white, 96, 96));
        cairo_surface_t* copy = surfaces.Reduced(a.get(), a, white, 96, 96);
        EXPECT_EQ(surfaces.Reduced(b.get(), b, white, 96, 96), copy);
        EXPECT_EQ(Bytes(copy), Bytes(SpriteSurfaces().Reduced(photo.get(), photo, white, 96, 96)));
    }
}

// What is made soon, off the drawing thread, is what the draw would make: the picture's surface and, for an
// untinted one drawn well under its size and small enough for one band, its reduced copy; the draw takes them
// over (a block of the same bytes takes the same), and the rest it makes itself.
TEST(ReducedCopyTest, WhatIsMadeSoonIsWhatTheDrawMakes) {
    const std::shared_ptr<const PixelData> photo = Pixels(240, 240);
    const std::shared_ptr<const PixelData> flat = OneColour(240, 240);
    const Color32 white{255, 255, 255, 255}, tint{200, 120, 40, 255};
    struct Case {
        const char* what;
        std::shared_ptr<const PixelData> pixels;
        Color32 rgb;
        int w, h;
        bool reducedSoon;
    };
    const Case cases[] = {
        {"a photo drawn small", photo, white, 140, 140, true},
        {"tinted", Pixels(240, 240), tint, 140, 140, false},
        {"large: banded by the draw", Pixels(1024, 768), white, 379, 284, false},
        {"one colour: a fill", flat, white, 140, 140, false},
        {"drawn at its size", Pixels(200, 150), white, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteSurfaces surfaces, alone;
        surfaces.MakeSoon(c.pixels, c.rgb, c.w, c.h);
        EXPECT_EQ(surfaces.soon(), 1u);
        const SpriteSurfaces::Entry* e = surfaces.Get(c.pixels.get(), c.pixels);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(surfaces.soon(), 0u);
        EXPECT_EQ(surfaces.takenSoon(), 1u);
        EXPECT_EQ(e->uniform, c.pixels == flat);
        EXPECT_EQ(Bytes(e->surface), Bytes(alone.Get(c.pixels.get(), c.pixels)->surface));
        if (c.w == 0) continue;
        EXPECT_EQ(surfaces.HasReduced(c.pixels.get(), c.pixels, c.rgb, c.w, c.h), c.reducedSoon);
        if (c.pixels == flat) continue;
        EXPECT_EQ(Bytes(surfaces.Reduced(c.pixels.get(), c.pixels, c.rgb, c.w, c.h)),
                  Bytes(alone.Reduced(c.pixels.get(), c.pixels, c.rgb, c.w, c.h)));
    }
    // Blocks of the same bytes: one is made, and both take it.
    {
        SpriteSurfaces surfaces;
        const auto twin = std::make_shared<const PixelData>(*photo);
        surfaces.MakeSoon(photo, white, 140, 140);
        surfaces.MakeSoon(twin, white, 140, 140);
        EXPECT_EQ(surfaces.soon(), 1u);
        ASSERT_NE(surfaces.Get(twin.get(), twin), nullptr);
        EXPECT_EQ(surfaces.Get(twin.get(), twin)->surface, surfaces.Get(photo.get(), photo)->surface);
        EXPECT_EQ(surfaces.Reduced(twin.get(), twin, white, 140, 140),
                  surfaces.Reduced(photo.get(), photo, white, 140, 140));
    }
    // Taken together ahead of a frame's draws, those no thread has begun are made on the bands.
    {
        SpriteSurfaces surfaces;
        std::vector<std::shared_ptr<const PixelData>> photos;
        std::vector<SpriteSurfaces::Wanted> wanted;
        for (int i = 0; i < 6; ++i) {
            photos.push_back(Pixels(200 + i, 160));
            surfaces.MakeSoon(photos.back(), white, 96, 72);
            wanted.push_back({photos.back(), white, 96, 72});
        }
        surfaces.ReduceAhead(wanted);
        EXPECT_EQ(surfaces.soon(), 0u);
        for (const auto& p : photos) {
            EXPECT_TRUE(surfaces.HasReduced(p.get(), p, white, 96, 72));
            EXPECT_EQ(Bytes(surfaces.Reduced(p.get(), p, white, 96, 72)),
                      Bytes(SpriteSurfaces().Reduced(p.get(), p, white, 96, 72)));
        }
    }
}

// What was begun for pixels that go before any draw takes it is dropped once its thread is done, and leaves
// no surface behind; surfaces that go with work still queued or running end it.
TEST(ReducedCopyTest, WhatIsMadeSoonForPixelsThatWentIsDropped) {
    const Color32 white{255, 255, 255, 255};
    SpriteSurfaces surfaces;
    {
        std::vector<std::shared_ptr<const PixelData>> gone;
        for (int i = 0; i < 4; ++i) gone.push_back(Pixels(240 + i, 240));
        for (const auto& p : gone) surfaces.MakeSoon(p, white, 140, 140);
        EXPECT_EQ(surfaces.soon(), 4u);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (surfaces.soon() > 0 && std::chrono::steady_clock::now() < deadline) {
        surfaces.Sweep();
        std::this_thread::yield();
    }
    EXPECT_EQ(surfaces.soon(), 0u);
    EXPECT_EQ(surfaces.size(), 0u);
    EXPECT_EQ(surfaces.takenSoon(), 0u);
    for (int run = 0; run < 3; ++run) {
        SpriteSurfaces brief;
        const std::shared_ptr<const PixelData> p = Pixels(300, 200);
        brief.MakeSoon(p, white, 150, 100);
        brief.MakeSoon(Pixels(220, 200), white, 110, 100);
    }
}
