/*
 * Holds a software blend of many small pictures to Cairo's own drawing, bit for bit. Seeded
 * generators make premultiplied pictures and backgrounds, one sequence of positions goes both
 * through Cairo and through the compositor, and the two results are compared pixel by pixel. A
 * picture takes a fixed path: its non-transparent columns are found first, the surface and those
 * columns are paired, the pair is queued at a position, and the draw blends the queue into the
 * target and empties it. Pixels are reached directly, so Cairo is flushed before that and told of
 * the change after writing.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/phone/map/MapIconCompositor.h"

using vesko::phone::MapIconCompositor;

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The returned pointer owns the surface, so a test that returns early at a failed ASSERT still
// releases it.
Surface Make(cairo_format_t a_format, int a_w, int a_h) {
    return Surface(cairo_image_surface_create(a_format, a_w, a_h), &cairo_surface_destroy);
}

// Valid for formats of four bytes a pixel. Rows are reached by the stride, not the width, since
// Cairo may pad them.
uint32_t* Pixels(cairo_surface_t* a_s) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(a_s));
}

// Random premultiplied pixels; about a third fully transparent and a few opaque, as in a marker's outline.
Surface RandomPicture(std::mt19937& a_rng, int a_w, int a_h) {
    Surface s = Make(CAIRO_FORMAT_ARGB32, a_w, a_h);
    cairo_surface_flush(s.get());
    // Cairo gives the stride in bytes; divided by four it counts pixels and can index the array
    // Pixels returns.
    const int stride = cairo_image_surface_get_stride(s.get()) / 4;
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 5);
    for (int y = 0; y < a_h; ++y)
        for (int x = 0; x < a_w; ++x) {
            // Of the six equally likely kinds, 0 and 1 give alpha 0, 2 gives alpha 255, and 3 to 5
            // give a random alpha.
            const int k = kind(a_rng);
            const uint32_t a = k < 2 ? 0 : k == 2 ? 255 : static_cast<uint32_t>(byte(a_rng));
            // Scaling by the alpha keeps the pixel premultiplied: a byte of 200 at alpha 128
            // becomes 25600 / 255 = 100, and no channel can exceed the alpha.
            auto c = [&] { return static_cast<uint32_t>(byte(a_rng)) * a / 255; };
            Pixels(s.get())[y * stride + x] = (a << 24) | (c() << 16) | (c() << 8) | c();
        }
    cairo_surface_mark_dirty(s.get());
    return s;
}

// Random pixels for the pictures to be blended over, valid in the format asked for: premultiplied
// with an alpha, or opaque without one.
Surface RandomBackground(std::mt19937& a_rng, cairo_format_t a_format, int a_w, int a_h) {
    Surface s = Make(a_format, a_w, a_h);
    cairo_surface_flush(s.get());
    const int stride = cairo_image_surface_get_stride(s.get()) / 4;
    std::uniform_int_distribution<uint32_t> any;
    for (int y = 0; y < a_h; ++y)
        for (int x = 0; x < a_w; ++x) {
            uint32_t v = any(a_rng);
            if (a_format == CAIRO_FORMAT_ARGB32) {  // premultiplied: no channel above the alpha
                const uint32_t a = v >> 24;
                v = (a << 24) | (((v >> 16) & 0xff) * a / 255 << 16) | (((v >> 8) & 0xff) * a / 255 << 8) |
                    ((v & 0xff) * a / 255);
            } else {
                // RGB24 leaves the top byte unused; setting it makes the pixel read as opaque
                // where it is taken as four channels.
                v |= 0xff000000u;
            }
            Pixels(s.get())[y * stride + x] = v;
        }
    cairo_surface_mark_dirty(s.get());
    return s;
}

// An independent copy, so that two ways of drawing can start from the same pixels.
Surface Copy(cairo_surface_t* a_s) {
    Surface c = Make(cairo_image_surface_get_format(a_s), cairo_image_surface_get_width(a_s),
                     cairo_image_surface_get_height(a_s));
    cairo_surface_flush(a_s);
    cairo_surface_flush(c.get());
    // One block is enough, padding included, because equal format and width give both surfaces the
    // same stride.
    std::memcpy(
        cairo_image_surface_get_data(c.get()), cairo_image_surface_get_data(a_s),
        static_cast<size_t>(cairo_image_surface_get_stride(a_s)) * cairo_image_surface_get_height(a_s));
    cairo_surface_mark_dirty(c.get());
    return c;
}

// Pixels that differ; an opaque picture's unused byte is left out.
int Differences(cairo_surface_t* a_a, cairo_surface_t* a_b) {
    // Both surfaces must have the same size and format: the mask, the width and the stride are
    // taken from the first alone.
    cairo_surface_flush(a_a);
    cairo_surface_flush(a_b);
    const uint32_t mask = cairo_image_surface_get_format(a_a) == CAIRO_FORMAT_RGB24 ? 0xffffffu : 0xffffffffu;
    const int w = cairo_image_surface_get_width(a_a), h = cairo_image_surface_get_height(a_a);
    const int stride = cairo_image_surface_get_stride(a_a) / 4;
    int n = 0;
    // The index runs over the padding too, and the remainder test skips it. A pixel counts once,
    // however many of its channels differ.
    for (int i = 0; i < h * stride; ++i)
        if (i % stride < w) n += ((Pixels(a_a)[i] ^ Pixels(a_b)[i]) & mask) != 0;
    return n;
}

}  // namespace

// Every picture lands where Cairo would put it, with Cairo's blend to the last bit, in the order added:
// overlapping pictures, pictures across band edges and cut at each side of the target, and pictures
// wholly outside it.
TEST(MapIconCompositorTest, DrawsWhatCairoDrawsPictureByPicture) {
    struct Case {
        const char* name;
        cairo_format_t format;
        int width, height;
        int count;
        int pictureWidth, pictureHeight;
    };
    const Case cases[] = {
        {"opaque target, marker-sized pictures", CAIRO_FORMAT_RGB24, 301, 410, 400, 40, 56},
        {"translucent target", CAIRO_FORMAT_ARGB32, 190, 260, 150, 40, 56},
        {"pictures taller than a band", CAIRO_FORMAT_RGB24, 160, 300, 30, 33, 150},
        {"odd widths for the vector tail", CAIRO_FORMAT_RGB24, 97, 131, 120, 7, 5},
        {"one-pixel pictures", CAIRO_FORMAT_RGB24, 64, 64, 200, 1, 1},
    };
    for (const auto& c : cases) {
        // The seed is set anew for each case, so a failing case gives the same pictures and
        // positions whatever runs before it.
        std::mt19937 rng(11);
        Surface target = RandomBackground(rng, c.format, c.width, c.height);
        // Must be taken before anything is drawn, or the two results would not start from the same
        // background.
        Surface expected = Copy(target.get());
        std::vector<Surface> pictures;
        // Held at the same index as the pictures and, like them, alive until the compositor has
        // drawn.
        std::vector<std::vector<std::pair<int16_t, int16_t>>> rows;
        for (int i = 0; i < 4; ++i) {
            pictures.push_back(RandomPicture(rng, c.pictureWidth, c.pictureHeight));
            rows.push_back(MapIconCompositor::OpaqueRows(pictures.back().get()));
        }
        // Reaches five pixels beyond fully outside: for a picture 40 wide on a target 301 wide, x
        // runs from -45 to 306, and the picture is out of sight at -40 and below or at 301 and
        // above.
        std::uniform_int_distribution<int> x(-c.pictureWidth - 5, c.width + 5),
            y(-c.pictureHeight - 5, c.height + 5);
        MapIconCompositor compositor;
        cairo_t* cr = cairo_create(expected.get());
        for (int i = 0; i < c.count; ++i) {
            const int k = i % 4, px = x(rng), py = y(rng);
            cairo_set_source_surface(cr, pictures[k].get(), px, py);
            // Whole-pixel positions leave no partly covered edge, so Cairo's result is the plain
            // blend of one source pixel over one target pixel.
            cairo_rectangle(cr, px, py, c.pictureWidth, c.pictureHeight);
            cairo_fill(cr);
            compositor.Add(MapIconCompositor::PictureOf(pictures[k].get(), rows[k]), px, py);
        }
        cairo_destroy(cr);
        compositor.Draw(target.get());
        EXPECT_EQ(Differences(target.get(), expected.get()), 0) << c.name;
        EXPECT_EQ(compositor.size(), 0u) << c.name << ": a second draw would repeat the pictures";
    }
}

// The vector blend and the plain one agree for every length, so a machine without the vector path draws
// the same picture.
TEST(MapIconCompositorTest, TheVectorBlendMatchesThePlainOneAtEveryLength) {
    // A row of 23 is five groups of four and three over, so the lengths from 0 to 23 meet each
    // possible remainder several times.
    std::mt19937 rng(5);
    Surface src = RandomPicture(rng, 23, 1);
    Surface dst = RandomBackground(rng, CAIRO_FORMAT_ARGB32, 23, 1);
    for (int n = 0; n <= 23; ++n) {
        // Both rows stay 23 long whatever the length blended, so a write past n in one of them
        // shows in the comparison too.
        std::vector<uint32_t> a(Pixels(dst.get()), Pixels(dst.get()) + 23), b = a;
        MapIconCompositor::OverRow(a.data(), Pixels(src.get()), n);
        MapIconCompositor::OverRowPlain(b.data(), Pixels(src.get()), n);
        EXPECT_EQ(a, b) << "length " << n;
    }
}

// The rows' columns leave out transparent ends and are widened over them to whole groups of four, never
// past the picture's sides.
TEST(MapIconCompositorTest, RowsCoverWhatIsNotTransparentInGroupsOfFour) {
    struct Case {
        const char* name;
        int width;
        std::vector<int> opaqueColumns;
        // First column and one past the last. Columns 1 and 4 of six give {1, 5}, already four
        // wide; column 5 alone cannot grow to the right, so it becomes {2, 6}; a row with nothing
        // to draw has both ends at the width.
        std::pair<int16_t, int16_t> expected;
    };
    const Case cases[] = {
        {"a gap inside is kept", 6, {1, 4}, {1, 5}},
        {"a transparent row", 6, {}, {6, 6}},
        {"widened leftwards at the right side", 6, {5}, {2, 6}},
        {"widened rightwards", 9, {2, 3}, {2, 6}},
        {"narrower than a group", 3, {1}, {0, 3}},
    };
    for (const auto& c : cases) {
        Surface s = Make(CAIRO_FORMAT_ARGB32, c.width, 1);
        cairo_surface_flush(s.get());
        uint32_t* p = Pixels(s.get());
        std::fill(p, p + c.width, 0u);
        // Alpha 16 of 255 is enough for a column to count: what matters is being not transparent,
        // not being opaque.
        for (int x : c.opaqueColumns) p[x] = 0x10101010u;
        cairo_surface_mark_dirty(s.get());
        const auto rows = MapIconCompositor::OpaqueRows(s.get());
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0], c.expected) << c.name;
    }
}

// A target the compositor cannot write into is left alone, and a picture without its rows is not added.
TEST(MapIconCompositorTest, RefusesWhatItCannotDraw) {
    std::mt19937 rng(2);
    Surface picture = RandomPicture(rng, 4, 4);
    const auto rows = MapIconCompositor::OpaqueRows(picture.get());
    Surface a8 = Make(CAIRO_FORMAT_A8, 8, 8);
    EXPECT_FALSE(MapIconCompositor::CanDrawInto(a8.get()));
    EXPECT_FALSE(MapIconCompositor::CanDrawInto(nullptr));
    MapIconCompositor compositor;
    compositor.Add(MapIconCompositor::PictureOf(picture.get(), rows), 0, 0);
    compositor.Draw(a8.get());  // no write through a one-byte-per-pixel picture as if it had four
    // The queue is emptied even when the target is refused, so the pictures do not turn up in a
    // later draw.
    EXPECT_EQ(compositor.size(), 0u);
    // Two rows for a picture four high: Add drops a picture whose row count does not match its
    // height.
    const std::vector<std::pair<int16_t, int16_t>> shortRows(2);
    compositor.Add(MapIconCompositor::PictureOf(picture.get(), shortRows), 0, 0);
    EXPECT_EQ(compositor.size(), 0u);
}
