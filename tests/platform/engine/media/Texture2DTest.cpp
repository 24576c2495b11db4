/*
 * Checks how a texture stores, converts, resizes and copies pixels, by writing known colours and
 * reading them back as pixels and as raw bytes. Pixel (x, y) lies at index y * width + x with row
 * 0 at the bottom, and the expected indices rest on that. Refusals are counted through a log
 * capture, which has to exist before the calls it counts. Float channels are rounded to bytes, so
 * 0.5 reads as 128.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/platform/engine/media/MediaTestUtil.h"

using namespace vesko::engine;

TEST(Texture2DTest, EachFormatStoresAndReadsBackItsChannels) {
    struct Case {
        TextureFormat format;
        Color set;
        Color32 read;  // what GetPixel gives, in 8-bit levels
        std::vector<uint8_t> bytes;
    };
    // Channels a format lacks read back as fixed values: alpha as 255 for RGB24 and R8, colour as
    // white for Alpha8. R8 keeps one brightness, so its alpha of 0.5 is lost.
    const Case cases[] = {
        {TextureFormat::RGBA32, {1.f, 0.5f, 0.25f, 0.2f}, {255, 128, 64, 51}, {255, 128, 64, 51}},
        {TextureFormat::RGB24, {1.f, 0.5f, 0.25f, 0.2f}, {255, 128, 64, 255}, {255, 128, 64}},
        {TextureFormat::Alpha8, {0.1f, 0.2f, 0.3f, 0.6f}, {255, 255, 255, 153}, {153}},
        {TextureFormat::R8, {0.4f, 0.4f, 0.4f, 0.5f}, {102, 102, 102, 255}, {102}},
        {TextureFormat::R8, {1.f, 0.f, 0.f, 1.f}, {76, 76, 76, 255}, {76}},  // luma of pure red
    };
    for (const auto& c : cases) {
        auto t = Texture2D::Create(3, 2, c.format);
        ASSERT_TRUE(t);
        t->SetPixel(2, 1, c.set);
        EXPECT_EQ(ToColor32(t->GetPixel(2, 1)), c.read) << TextureFormatName(c.format);
        const size_t bpp = static_cast<size_t>(t->bytesPerPixel());
        const auto raw = t->rawData();
        ASSERT_EQ(raw.size(), 6 * bpp);
        EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 5 * bpp, raw.end()), c.bytes)
            << TextureFormatName(c.format);
        EXPECT_EQ(t->GetPixels32()[5], c.read) << TextureFormatName(c.format);
    }
}

TEST(Texture2DTest, OriginIsTheLowerLeftAndRowsGoUp) {
    auto t = Texture2D::Create(2, 3, TextureFormat::R8);
    t->SetPixel(0, 0, {1, 1, 1, 1});
    t->SetPixel(1, 2, {0.2f, 0.2f, 0.2f, 1});
    const auto raw = t->rawData();
    EXPECT_EQ(raw[0], 255);
    EXPECT_EQ(raw[2 * 2 + 1], 51);  // row 2, column 1
    // Reading outside clamps to the edge; writing outside changes nothing.
    EXPECT_EQ(ToColor32(t->GetPixel(-5, -5)), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(ToColor32(t->GetPixel(9, 9)), (Color32{51, 51, 51, 255}));
    const std::vector<uint8_t> before(raw.begin(), raw.end());
    // Column 2 is the first one outside. Without a bounds check it would land on index 2, the left
    // pixel of row 1, and the comparison would show it.
    t->SetPixel(2, 0, {1, 1, 1, 1});
    t->SetPixel(0, -1, {1, 1, 1, 1});
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.end()), before);
}

TEST(Texture2DTest, BlocksReadAndWriteBottomRowFirst) {
    auto t = Texture2D::Create(4, 3);
    std::vector<Color32> all;
    for (int i = 0; i < 12; ++i) all.push_back({uint8_t(i), uint8_t(10 * i), 7, 255});
    ASSERT_TRUE(t->SetPixels32(all));
    // The block starts at index 1 * 4 + 1 = 5 and its next row is 4 further on, which gives 5, 6,
    // 9 and 10.
    const auto block = t->GetPixels32(1, 1, 2, 2);
    ASSERT_EQ(block.size(), 4u);
    EXPECT_EQ(block[0], all[5]);
    EXPECT_EQ(block[1], all[6]);
    EXPECT_EQ(block[2], all[9]);
    EXPECT_EQ(block[3], all[10]);

    const std::vector<Color32> patch(4, Color32{1, 2, 3, 4});
    ASSERT_TRUE(t->SetPixels32(2, 1, 2, 2, patch));
    EXPECT_EQ(t->GetPixels32(2, 1, 2, 2), patch);
    EXPECT_EQ(t->GetPixels32()[4], all[4]);  // outside the patch

    const auto floats = t->GetPixels(0, 0, 1, 1);
    ASSERT_EQ(floats.size(), 1u);
    EXPECT_FLOAT_EQ(floats[0].g, 0.f);
    ASSERT_TRUE(t->SetPixels(0, 2, 1, 1, std::vector<Color>{{1, 0, 0, 1}}));
    EXPECT_EQ(t->GetPixels32()[8], (Color32{255, 0, 0, 255}));
}

TEST(Texture2DTest, BadBlocksAndSizesAreRefusedWithALogLine) {
    LogCapture log;
    auto t = Texture2D::Create(4, 3);
    EXPECT_TRUE(t->GetPixels32(3, 0, 2, 1).empty());
    EXPECT_TRUE(t->GetPixels32(-1, 0, 1, 1).empty());
    EXPECT_TRUE(t->GetPixels(0, 0, 4, 4).empty());
    // The count has to match exactly: 11 pixels are one short of 4 x 3, 5 are one too many for 2 x
    // 2, and raw data counts bytes, 47 against 48.
    EXPECT_FALSE(t->SetPixels32(std::vector<Color32>(11)));
    EXPECT_FALSE(t->SetPixels32(0, 0, 2, 2, std::vector<Color32>(5)));
    EXPECT_FALSE(t->LoadRawData(std::vector<uint8_t>(47)));
    EXPECT_EQ(log.Count(LogLevel::Error), 6);

    log.Clear();
    const int sizes[][2] = {{0, 1}, {1, 0}, {-3, 4}, {Texture2D::kMaxSide + 1, 1}, {10000, 10000}};
    for (const auto& s : sizes) EXPECT_FALSE(Texture2D::Create(s[0], s[1])) << s[0] << " x " << s[1];
    EXPECT_EQ(log.Count(LogLevel::Error), 5);
}

TEST(Texture2DTest, TwoByTwoApplyAndVersion) {
    auto t = Texture2D::Create2x2({0.f, 0.f, 0.f, 0.f});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    EXPECT_EQ(t->GetPixels32(), std::vector<Color32>(4, Color32{0, 0, 0, 0}));
    const uint64_t v = t->version();
    EXPECT_GT(v, 0u);  // already applied
    t->SetPixel(0, 0, {1, 1, 1, 1});
    // Writing a pixel leaves the version alone, so a change shows in it only after Apply.
    EXPECT_EQ(t->version(), v);
    t->Apply();
    EXPECT_EQ(t->version(), v + 1);
    EXPECT_EQ(Texture2D::Create2x2({1.f, 0.5f, 0.f, 1.f})->GetPixels32(),
              std::vector<Color32>(4, Color32{255, 128, 0, 255}));
}

TEST(Texture2DTest, ReinitializeTakesTheNewSizeAndClears) {
    auto t = Texture2D::Create2x2({1, 1, 1, 1});
    const uint64_t v = t->version();
    // With no format given the result has 4 bytes a pixel, 15 * 4 = 60, all cleared. The version
    // rises with no call to Apply.
    ASSERT_TRUE(t->Reinitialize(5, 3));
    EXPECT_EQ(t->width(), 5);
    EXPECT_EQ(t->height(), 3);
    EXPECT_EQ(t->rawData().size(), 60u);
    EXPECT_EQ(t->GetPixels32(), std::vector<Color32>(15, Color32{0, 0, 0, 0}));
    EXPECT_GT(t->version(), v);

    ASSERT_TRUE(t->Reinitialize(2, 2, TextureFormat::RGB24));
    EXPECT_EQ(t->format(), TextureFormat::RGB24);
    EXPECT_EQ(t->rawData().size(), 12u);

    LogCapture log;
    EXPECT_FALSE(t->Reinitialize(0, 7));
    EXPECT_EQ(t->width(), 2);  // unchanged
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(Texture2DTest, ScaledCopyOfOneColourKeepsItExactly) {
    auto t = Texture2D::Create(37, 23);
    t->SetPixels32(std::vector<Color32>(37 * 23, Color32{200, 13, 99, 255}));
    // One size shrinks, one stays, one widens while it flattens, one is a single pixel. Exact
    // equality means no level may be lost to rounding: 200 must not come back as 199.
    for (auto [w, h] : {std::pair{10, 7}, {37, 23}, {80, 3}, {1, 1}}) {
        auto s = ScaledCopy(*t, w, h);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->width(), w);
        EXPECT_EQ(s->height(), h);
        EXPECT_EQ(s->GetPixels32(), std::vector<Color32>(size_t(w) * h, Color32{200, 13, 99, 255}))
            << w << " x " << h;
    }
}

TEST(Texture2DTest, ScaledCopyInterpolatesAndAverages) {
    // Enlarging interpolates between pixel centres and holds the edges.
    auto row = Texture2D::Create(2, 1, TextureFormat::R8);
    row->SetPixel(1, 0, {1, 1, 1, 1});
    auto up = ScaledCopy(*row, 4, 1);
    std::vector<uint8_t> levels(up->rawData().begin(), up->rawData().end());
    // Output centres fall at source positions -0.25, 0.25, 0.75 and 1.25. The outer two clamp to 0
    // and 255, the inner two give 0.25 * 255 = 64 and 0.75 * 255 = 191 after rounding.
    EXPECT_EQ(levels, (std::vector<uint8_t>{0, 64, 191, 255}));

    // Shrinking a fine checkerboard by 4 gives its mean, not a sample of it.
    auto checker = Texture2D::Create(64, 64, TextureFormat::R8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x + y) % 2) checker->SetPixel(x, y, {1, 1, 1, 1});
    auto down = ScaledCopy(*checker, 16, 16);
    // Each 4 x 4 area holds eight white and eight black pixels, mean 127.5. Picking every fourth
    // pixel would hit one colour only and give 0 or 255.
    for (uint8_t v : down->rawData()) EXPECT_NEAR(v, 128, 2);

    // A horizontal ramp stays a ramp after a 2.5 x shrink.
    auto ramp = Texture2D::Create(1000, 4, TextureFormat::R8);
    for (int x = 0; x < 1000; ++x)
        for (int y = 0; y < 4; ++y) ramp->SetPixel(x, y, {x / 999.f, x / 999.f, x / 999.f, 1});
    auto small = ScaledCopy(*ramp, 400, 2);
    for (int x = 0; x < 400; ++x) {
        // The centre of output pixel x in source coordinates, at 1000 / 400 = 2.5 source pixels
        // each: x = 0 maps to 0.75. With one byte a pixel, x indexes the bottom row directly.
        const double centre = (x + 0.5) * 2.5 - 0.5;
        EXPECT_NEAR(small->rawData()[x], centre / 999 * 255, 1.5) << x;
    }
}

TEST(Texture2DTest, ScaledCopyDoesNotDarkenNextToTransparentPixels) {
    auto t = Texture2D::Create(2, 1);
    t->SetPixels32(std::vector<Color32>{{255, 0, 0, 255}, {0, 0, 0, 0}});
    auto s = ScaledCopy(*t, 1, 1);
    // Colour is weighted by alpha: the clear pixel adds nothing to red, which stays 255, while
    // alpha averages to 127.5 and rounds to 128. A plain average would halve the red too.
    EXPECT_EQ(s->GetPixels32()[0], (Color32{255, 0, 0, 128}));
}

TEST(Texture2DTest, CairoLayoutRoundTripFlipsRowsAndPremultiplies) {
    auto t = Texture2D::Create(2, 2);
    t->SetPixels32(
        std::vector<Color32>{{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {100, 200, 50, 255}});
    // The 0xee filler makes a pixel that is not written stand out, even the fully transparent one,
    // which must come out as zero.
    std::vector<uint8_t> surface(2 * 12, 0xee);  // stride 12: 4 bytes of padding a row
    t->WriteArgb32Premultiplied(surface.data(), 12);
    auto at = [&](int row, int x) {
        uint32_t p;
        // Cairo defines ARGB32 as a 32-bit word in native byte order with alpha in the top byte,
        // so whole words are compared, not single bytes.
        std::memcpy(&p, surface.data() + row * 12 + x * 4, 4);
        return p;
    };
    EXPECT_EQ(at(0, 0), 0x00000000u);  // top row = texture row 1: the transparent blue
    EXPECT_EQ(at(0, 1), 0xff64c832u);
    EXPECT_EQ(at(1, 0), 0xffff0000u);
    EXPECT_EQ(at(1, 1), 0x80008000u);  // green 255 at alpha 128 premultiplied to 128
    auto back = Texture2D::FromArgb32Premultiplied(surface.data(), 2, 2, 12);
    ASSERT_TRUE(back);
    // Blue at alpha 0 was premultiplied to nothing, so its colour cannot come back; green at alpha
    // 128 is divided back to 255.
    EXPECT_EQ(back->GetPixels32(),
              (std::vector<Color32>{{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 0, 0}, {100, 200, 50, 255}}));
    auto rgb = Texture2D::FromArgb32Premultiplied(surface.data(), 2, 2, 12, TextureFormat::RGB24);
    EXPECT_EQ(rgb->GetPixels32()[3], (Color32{100, 200, 50, 255}));
}

TEST(Texture2DTest, CloneAndCopyFromAreDeep) {
    auto t = Texture2D::Create2x2({1, 0, 0, 1});
    auto c = t->Clone();
    c->SetPixel(0, 0, {0, 0, 1, 1});
    EXPECT_EQ(ToColor32(t->GetPixel(0, 0)), (Color32{255, 0, 0, 255}));
    auto big = Texture2D::Create(3, 1, TextureFormat::R8);
    const uint64_t v = t->version();
    // CopyFrom takes over the size and format of the source, and raises the version without Apply.
    t->CopyFrom(*big);
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->format(), TextureFormat::R8);
    EXPECT_GT(t->version(), v);
}
