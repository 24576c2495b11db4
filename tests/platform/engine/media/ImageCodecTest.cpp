/*
 * Checks the PNG and JPEG codecs and the ImageCodec layer that chooses between them by content.
 * Textures filled from fixed seeds or formulas are encoded, decoded and compared, exactly for PNG
 * and within a tolerance for JPEG. Fixture files from another encoder test decoding apart from the
 * project's own writer. Cut, damaged and forged bytes must give no texture, log an error and leave
 * a texture being loaded into unchanged. Texture row 0 is the bottom of the picture while files
 * start at the top, so several checks depend on that flip.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/JpegCodec.h"
#include "platform/engine/media/PngCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/platform/engine/media/MediaTestUtil.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;

namespace {

using Bytes = std::vector<uint8_t>;

std::filesystem::path Fixture(const std::string& a_name) {
    return vesko::test::TestEngine::SourceFolder() / "tests/fixtures/media" / a_name;
}

// Random bytes in all channels make a swapped or shifted byte show up. The C++ standard fixes the
// sequence of mt19937, so a seed gives the same picture everywhere.
std::shared_ptr<Texture2D> Noise(int a_w, int a_h, TextureFormat a_format, unsigned a_seed) {
    auto t = Texture2D::Create(a_w, a_h, a_format);
    std::mt19937 rng(a_seed);
    for (auto& b : t->rawData()) b = static_cast<uint8_t>(rng());
    return t;
}

// Smooth content, the kind JPEG is meant for: two gradients and a soft blob.
std::shared_ptr<Texture2D> Photo(int a_w, int a_h) {
    auto t = Texture2D::Create(a_w, a_h, TextureFormat::RGB24);
    for (int y = 0; y < a_h; ++y)
        for (int x = 0; x < a_w; ++x) {
            const float dx = x - a_w * 0.6f, dy = y - a_h * 0.4f;
            // The spread grows with the area: at 96 x 64 the divisor is 307.2, so the blob falls
            // to 1/e about 17.5 pixels from its centre.
            const float blob = std::exp(-(dx * dx + dy * dy) / (a_w * a_h * 0.05f));
            t->SetPixel(x, y, {float(x) / a_w, float(y) / a_h, 0.2f + 0.7f * blob, 1});
        }
    return t;
}

// Largest channel difference over the rows from a_nFirstRow up.
int MaxDifference(const Texture2D& a_a, const Texture2D& a_b, int a_nFirstRow = 0) {
    const auto pa = a_a.GetPixels32(), pb = a_b.GetPixels32();
    int worst = 0;
    // One index runs over both arrays, so the textures must be the same size. For a 96-wide image,
    // a first row of 12 skips 1152 pixels.
    for (size_t i = size_t(a_nFirstRow) * a_a.width(); i < pa.size(); ++i) {
        worst = std::max({worst, std::abs(pa[i].r - pb[i].r), std::abs(pa[i].g - pb[i].g),
                          std::abs(pa[i].b - pb[i].b), std::abs(pa[i].a - pb[i].a)});
    }
    return worst;
}

Bytes ReadFile(const std::filesystem::path& a_path) {
    std::ifstream in(a_path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A PNG that is only a signature and a header chunk claiming the given size.
Bytes PngHeaderOnly(uint32_t a_w, uint32_t a_h) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    };
    be32(a_w);
    be32(a_h);
    // Eight bits a channel and colour type 6, which is RGBA, with the standard compression and
    // filter methods and no interlacing.
    out.insert(out.end(), {8, 6, 0, 0, 0});
    // A PNG checksum covers the chunk type and data but not the length: 4 + 13 = 17 bytes from
    // offset 12. It is correct here, so the claimed size is what a decoder has to reject.
    be32(static_cast<uint32_t>(crc32(0, out.data() + 12, 17)));
    return out;
}

}  // namespace

TEST(PngCodecTest, RoundTripIsExactForEveryFormat) {
    struct Case {
        TextureFormat in, out;
    };
    const Case cases[] = {{TextureFormat::RGBA32, TextureFormat::RGBA32},
                          {TextureFormat::RGB24, TextureFormat::RGB24},
                          {TextureFormat::R8, TextureFormat::R8},
                          {TextureFormat::Alpha8, TextureFormat::RGBA32}};  // white with the alpha
    for (const auto& c : cases) {
        // An odd width leaves rows that are not a multiple of four bytes in the narrower formats
        // (37 * 3 = 111), so a mistake in row padding would shift pixels.
        auto t = Noise(37, 21, c.in, 7);
        const Bytes png = PngCodec::Encode(*t);
        ASSERT_FALSE(png.empty()) << TextureFormatName(c.in);
        auto back = PngCodec::Decode(png);
        ASSERT_TRUE(back) << TextureFormatName(c.in);
        EXPECT_EQ(back->width(), 37);
        EXPECT_EQ(back->height(), 21);
        EXPECT_EQ(back->format(), c.out) << TextureFormatName(c.in);
        // Compared as 32-bit colours because Alpha8 comes back as RGBA32, whose raw bytes could
        // not match.
        EXPECT_EQ(back->GetPixels32(), t->GetPixels32()) << TextureFormatName(c.in);
    }
}

TEST(PngCodecTest, CompressionLevelsDecodeAlike) {
    auto t = Texture2D::Create(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) t->SetPixel(x, y, {x / 63.f, 0.5f, y / 63.f, 1});
    // Level 42 is out of range and must act as 9, down to the same bytes.
    const Bytes stored = PngCodec::Encode(*t, 0), best = PngCodec::Encode(*t, 9),
                clamped = PngCodec::Encode(*t, 42);
    EXPECT_LT(best.size(), stored.size() / 4);
    EXPECT_EQ(clamped, best);
    EXPECT_EQ(PngCodec::Decode(stored)->GetPixels32(), t->GetPixels32());
    EXPECT_EQ(PngCodec::Decode(best)->GetPixels32(), t->GetPixels32());
}

// Files from an encoder other than ours (tests/fixtures/media/make_fixtures.py has the pixel formulas).
TEST(PngCodecTest, DecodesForeignFilesOfEveryColourType) {
    // Values stay within a byte over the 4 x 3 pixels: the corner (3, 2) gives 180, 200, 75, 215.
    auto rgba = [](int x, int y) {
        return Color32{uint8_t(60 * x), uint8_t(100 * y), uint8_t(255 - 60 * x),
                       uint8_t(55 + 40 * x + 20 * y)};
    };
    auto grey = [](int x, int y) { return uint8_t(20 + 50 * x + 15 * y); };
    const Color32 palette[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {250, 200, 100, 255}};
    const uint8_t alphas[] = {255, 128, 0, 64};
    struct Case {
        const char* file;
        TextureFormat format;
        std::function<Color32(int, int)> expected;  // x, y from the file's top row
    };
    // The format follows the content: a palette becomes RGBA32 only if it carries transparency,
    // grey with alpha widens to RGBA32, and 16-bit channels are reduced to 8.
    const Case cases[] = {
        {"rgba16.png", TextureFormat::RGBA32, rgba},
        {"grey16.png", TextureFormat::R8,
         [&](int x, int y) {
             const uint8_t g = grey(x, y);
             return Color32{g, g, g, 255};
         }},
        {"grey4.png", TextureFormat::R8,
         [](int x, int y) {
             // The factor 17 spreads 4-bit values over a whole byte, 15 becoming 255. Pixel (3, 2)
             // is 11, which gives 187.
             const uint8_t g = uint8_t(17 * ((x + 4 * y) % 16));
             return Color32{g, g, g, 255};
         }},
        {"greyalpha8.png", TextureFormat::RGBA32,
         [&](int x, int y) {
             const uint8_t g = grey(x, y);
             return Color32{g, g, g, rgba(x, y).a};
         }},
        {"palette.png", TextureFormat::RGB24, [&](int x, int y) { return palette[(x + y) % 4]; }},
        {"palette_trns.png", TextureFormat::RGBA32,
         [&](int x, int y) {
             Color32 c = palette[(x + y) % 4];
             c.a = alphas[(x + y) % 4];
             return c;
         }},
        {"rgb8_interlaced.png", TextureFormat::RGB24,
         [&](int x, int y) {
             Color32 c = rgba(x, y);
             c.a = 255;
             return c;
         }},
    };
    for (const auto& c : cases) {
        auto t = ImageCodec::DecodeFile(Fixture(c.file));
        ASSERT_TRUE(t) << c.file;
        EXPECT_EQ(t->width(), 4) << c.file;
        EXPECT_EQ(t->height(), 3) << c.file;
        EXPECT_EQ(t->format(), c.format) << c.file;
        // Here y counts from the file's top row, so file row 0 is texture row 2.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(ToColor32(t->GetPixel(x, 2 - y)), c.expected(x, y))
                    << c.file << " at " << x << ", " << y;
    }
}

TEST(JpegCodecTest, RoundTripStaysCloseAndKeepsOrientation) {
    auto t = Photo(96, 64);
    // Rows 0..7 bright red at the bottom, so a flip would show.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 96; ++x) t->SetPixel(x, y, {1, 0, 0, 1});
    const Bytes jpg = JpegCodec::Encode(*t, 90);
    ASSERT_FALSE(jpg.empty());
    auto back = JpegCodec::Decode(jpg);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 96);
    EXPECT_EQ(back->height(), 64);
    EXPECT_EQ(back->format(), TextureFormat::RGB24);
    EXPECT_LE(MaxDifference(*back, *t, 12), 12);  // away from the sharp red edge, where 4:2:0 chroma bleeds
    // Row 2 lies inside the red band; row 62 is near the top, where green is 62 / 64 = 0.97. A
    // flipped image would fail these checks.
    const Color bottom = back->GetPixel(40, 2), top = back->GetPixel(40, 62);
    EXPECT_GT(bottom.r, 0.9f);
    EXPECT_LT(bottom.g, 0.1f);
    EXPECT_GT(top.g, 0.9f);  // the green ramp is near 1 at the top
    // The mean over 3 * 96 * 64 channel values catches a slight shift of the whole picture that
    // stays within the limit of 12 for single pixels.
    double sum = 0;
    const auto pa = back->GetPixels32(), pb = t->GetPixels32();
    for (size_t i = 0; i < pa.size(); ++i)
        sum += std::abs(pa[i].r - pb[i].r) + std::abs(pa[i].g - pb[i].g) + std::abs(pa[i].b - pb[i].b);
    EXPECT_LT(sum / (3.0 * pa.size()), 2.0);
}

TEST(JpegCodecTest, GreyAndAlphaBecomeGreyImages) {
    for (TextureFormat f : {TextureFormat::R8, TextureFormat::Alpha8}) {
        auto t = Texture2D::Create(16, 16, f);
        // Columns rise from 0 to 240 and all rows are alike, so checking row 5 is enough.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) t->rawData()[y * 16 + x] = uint8_t(16 * x);
        auto back = JpegCodec::Decode(JpegCodec::Encode(*t));
        ASSERT_TRUE(back) << TextureFormatName(f);
        EXPECT_EQ(back->format(), TextureFormat::R8);
        for (int x = 0; x < 16; ++x)
            EXPECT_NEAR(back->rawData()[5 * 16 + x], 16 * x, 4) << TextureFormatName(f);
    }
    // Alpha of RGBA is dropped, colour kept.
    auto rgba = Texture2D::Create(8, 8);
    // With alpha 0, an encoder that multiplied colour by alpha would give black instead of green
    // near 200. JPEG stores no alpha, so it decodes as 255.
    rgba->SetPixels32(std::vector<Color32>(64, Color32{10, 200, 30, 0}));
    const Color32 c = rgba->GetPixels32()[0],
                  d = JpegCodec::Decode(JpegCodec::Encode(*rgba))->GetPixels32()[0];
    EXPECT_NEAR(d.g, c.g, 3);
    EXPECT_EQ(d.a, 255);
}

TEST(JpegCodecTest, QualityScaleIsClampedAndChangesTheSize) {
    // Fractions round to the nearest whole number. NaN becomes 90, the quality EncodeToJpg also
    // uses when given none.
    const std::pair<float, int> table[] = {{0.f, 1},     {-7.f, 1},    {1.f, 1}, {89.6f, 90},
                                           {100.f, 100}, {150.f, 100}, {NAN, 90}};
    for (auto [in, out] : table) EXPECT_EQ(JpegCodec::QualityToInt(in), out) << in;
    auto t = Photo(128, 128);
    const Bytes q10 = JpegCodec::Encode(*t, 10), q50 = JpegCodec::Encode(*t, 50),
                q95 = JpegCodec::Encode(*t, 95);
    EXPECT_LT(q10.size(), q50.size());
    EXPECT_LT(q50.size(), q95.size());
    EXPECT_EQ(JpegCodec::Encode(*t, 0), JpegCodec::Encode(*t, 1));
    EXPECT_EQ(JpegCodec::Encode(*t, 150), JpegCodec::Encode(*t, 100));
    EXPECT_EQ(t->EncodeToJpg(), JpegCodec::Encode(*t, 90));
}

TEST(JpegCodecTest, WarningsKeepTheImage) {
    // Two stray bytes before the start-of-scan marker: a decoder warning, not a broken file.
    Bytes jpg = JpegCodec::Encode(*Photo(32, 32), 80);
    size_t sos = 0;
    // Starts after the two-byte start-of-image marker and stops at the first ff da, the marker
    // that opens the scan.
    for (size_t i = 2; i + 1 < jpg.size(); ++i)
        if (jpg[i] == 0xff && jpg[i + 1] == 0xda) {
            sos = i;
            break;
        }
    // 0 means not found, as the search starts at 2.
    ASSERT_GT(sos, 0u);
    jpg.insert(jpg.begin() + static_cast<long>(sos), {0x12, 0x34});
    LogCapture log;
    auto t = JpegCodec::Decode(jpg);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 32);
    // The wording is the JPEG library's own: it skips the two bytes, reports them and decodes the
    // rest.
    EXPECT_EQ(log.Count(LogLevel::Warning, "extraneous"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(ImageCodecTest, BadInputAnswersNoneWithALogLine) {
    std::mt19937 rng(3);
    Bytes random(4096);
    for (auto& b : random) b = uint8_t(rng());
    const Bytes png = PngCodec::Encode(*Noise(40, 30, TextureFormat::RGBA32, 1));
    const Bytes jpg = JpegCodec::Encode(*Photo(64, 48), 90);
    Bytes badCrc = png;
    // Noise hardly compresses, so the middle lies well past the header. The stored checksum stays
    // as it was and no longer matches.
    badCrc[png.size() / 2] ^= 0x55;  // inside the image data
    Bytes cmyk;
    {
        // A null buffer with size 0 makes TurboJPEG allocate the output, which is copied into cmyk
        // and must then be released with tjFree. Pitch 0 means tightly packed rows, here 64 bytes.
        tjhandle h = tjInitCompress();
        std::vector<uint8_t> px(16 * 16 * 4, 77);
        unsigned char* buf = nullptr;
        unsigned long size = 0;
        ASSERT_EQ(tjCompress2(h, px.data(), 16, 0, 16, TJPF_CMYK, &buf, &size, TJSAMP_444, 90, 0), 0);
        cmyk.assign(buf, buf + size);
        tjFree(buf);
        tjDestroy(h);
    }
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The cuts fall at different depths: 20 bytes of PNG include the width but not the height. The
    // 100000 x 100000 claim would need 40 GB as RGBA, from a file of 33 bytes. A JPEG without its
    // last two bytes is an error, unlike the stray bytes in the test above, which only cause a
    // warning.
    const Case cases[] = {
        {"empty", {}},
        {"random bytes", random},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"PNG signature only", Bytes(png.begin(), png.begin() + 8)},
        {"PNG cut in the header", Bytes(png.begin(), png.begin() + 20)},
        {"PNG cut in half", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"PNG with damaged image data", badCrc},
        {"PNG claiming 100000 x 100000", PngHeaderOnly(100000, 100000)},
        {"PNG claiming zero width", PngHeaderOnly(0, 10)},
        {"JPEG signature only", Bytes(jpg.begin(), jpg.begin() + 3)},
        {"JPEG cut in the header", Bytes(jpg.begin(), jpg.begin() + 100)},
        {"JPEG cut in half", Bytes(jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() / 2))},
        {"JPEG without its end marker", Bytes(jpg.begin(), jpg.end() - 2)},
        {"CMYK JPEG", cmyk},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(ImageCodec::Decode(c.bytes)) << c.name;
        // A damaged file may draw more than one message, so the count is a minimum.
        EXPECT_GE(log.Count(LogLevel::Error), 1) << c.name;
        // LoadImage leaves the texture as it was.
        auto t = Texture2D::Create2x2({1, 0, 0, 1});
        EXPECT_FALSE(t->LoadImage(c.bytes)) << c.name;
        EXPECT_EQ(t->width(), 2) << c.name;
        EXPECT_EQ(t->GetPixels32()[3], (Color32{255, 0, 0, 255})) << c.name;
    }
}

TEST(ImageCodecTest, SniffsTheContentNotTheName) {
    vesko::test::TempDir dir;
    auto t = Noise(9, 4, TextureFormat::RGB24, 5);
    const auto path = dir.Path() / "photo.jpg";
    const Bytes png = t->EncodeToPng();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    auto back = ImageCodec::DecodeFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPixels32(), t->GetPixels32());

    auto into = Texture2D::Create2x2({0, 0, 0, 0});
    // LoadImage replaces size and pixels in place, so the version must rise for users of the same
    // texture to notice the change.
    const uint64_t v = into->version();
    ASSERT_TRUE(into->LoadImage(ReadFile(path)));
    EXPECT_EQ(into->width(), 9);
    EXPECT_GT(into->version(), v);

    LogCapture log;
    // A missing file and a folder are both refused, with one error each.
    EXPECT_FALSE(ImageCodec::DecodeFile(dir.Path() / "missing.png"));
    EXPECT_FALSE(ImageCodec::DecodeFile(dir.Path()));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}
