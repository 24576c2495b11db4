// Damaged and oversized images: refused with a clear error, before their pixels are allocated.
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/JpegCodec.h"
#include "platform/engine/media/PngCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/support/PeakMemory.h"

using namespace vesko::engine;

namespace {

using Bytes = std::vector<uint8_t>;

// Smooth gradients with detail in every block, so each cut lands in real image data.
Bytes PhotoJpeg(int a_w, int a_h) {
    auto t = Texture2D::Create(a_w, a_h, TextureFormat::RGB24);
    for (int y = 0; y < a_h; ++y)
        for (int x = 0; x < a_w; ++x)
            t->SetPixel(x, y, {float(x) / a_w, float(y) / a_h, float((x * 7 + y * 3) % 32) / 32.f, 1});
    return JpegCodec::Encode(*t, 90);
}

size_t FindMarker(const Bytes& a_bytes, uint8_t a_marker) {
    for (size_t i = 2; i + 1 < a_bytes.size(); ++i)
        if (a_bytes[i] == 0xff && a_bytes[i + 1] == a_marker) return i;
    return 0;
}

void AppendBe32(Bytes& a_out, uint32_t a_v) {
    for (int s = 24; s >= 0; s -= 8) a_out.push_back(uint8_t(a_v >> s));
}

void AppendChunk(Bytes& a_out, const char* a_type, const Bytes& a_data) {
    AppendBe32(a_out, static_cast<uint32_t>(a_data.size()));
    const size_t start = a_out.size();
    a_out.insert(a_out.end(), a_type, a_type + 4);
    a_out.insert(a_out.end(), a_data.begin(), a_data.end());
    AppendBe32(a_out, static_cast<uint32_t>(
                          crc32(0, a_out.data() + start, static_cast<uInt>(a_out.size() - start))));
}

// The signature and a header of the given size, 8-bit RGBA.
Bytes PngHeader(uint32_t a_w, uint32_t a_h) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    AppendBe32(header, a_w);
    AppendBe32(header, a_h);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    AppendChunk(out, "IHDR", header);
    return out;
}

Bytes Deflated(const Bytes& a_raw) {
    Bytes deflated(compressBound(a_raw.size()));
    uLongf size = deflated.size();
    compress(deflated.data(), &size, a_raw.data(), a_raw.size());
    deflated.resize(size);
    return deflated;
}

// A complete PNG of a few dozen bytes that claims the given size: its image data is one short row.
Bytes PngClaiming(uint32_t a_w, uint32_t a_h) {
    Bytes out = PngHeader(a_w, a_h);
    AppendChunk(out, "IDAT", Deflated(Bytes(4, 0)));
    AppendChunk(out, "IEND", {});
    return out;
}

// A small real JPEG whose frame header is rewritten to claim the given size.
Bytes JpegClaiming(uint16_t a_w, uint16_t a_h) {
    Bytes jpg = PhotoJpeg(16, 16);
    const size_t sof = FindMarker(jpg, 0xc0);
    if (sof == 0) return {};
    jpg[sof + 5] = uint8_t(a_h >> 8), jpg[sof + 6] = uint8_t(a_h);
    jpg[sof + 7] = uint8_t(a_w >> 8), jpg[sof + 8] = uint8_t(a_w);
    return jpg;
}

// A flat picture of the given size through TurboJPEG: the fewest coded bytes an encoder gives it.
Bytes FlatJpeg(int a_w, int a_h, int a_nPixelFormat, int a_nSubsamp, int a_nFlags) {
    const int channels = tjPixelSize[a_nPixelFormat];
    std::vector<uint8_t> px(size_t(a_w) * a_h * channels, 128);
    tjhandle h = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    Bytes out;
    if (tjCompress2(h, px.data(), a_w, 0, a_h, a_nPixelFormat, &buf, &size, a_nSubsamp, 75, a_nFlags) == 0)
        out.assign(buf, buf + size);
    tjFree(buf);
    tjDestroy(h);
    return out;
}

}  // namespace

TEST(ImageDecodeLimitsTest, JpegCutShortWithAnEndMarkerIsRefused) {
    const Bytes jpg = PhotoJpeg(96, 64);
    const size_t sos = FindMarker(jpg, 0xda);
    ASSERT_GT(sos, 0u);
    const size_t dataStart = sos + 2 + (size_t(jpg[sos + 2]) << 8 | jpg[sos + 3]);
    const size_t dataEnd = jpg.size() - 2;
    ASSERT_GT(dataEnd, dataStart + 48);
    ASSERT_TRUE(JpegCodec::Decode(jpg));
    int kept = 0;
    for (int i = 0; i < 48; ++i) {
        const size_t cut = dataStart + (dataEnd - dataStart) * i / 48;
        Bytes damaged(jpg.begin(), jpg.begin() + static_cast<long>(cut));
        damaged.insert(damaged.end(), {0xff, 0xd9});
        LogCapture log;
        if (JpegCodec::Decode(damaged)) ++kept;
        EXPECT_GE(log.Count(LogLevel::Error, "JPEG decode failed"), 1) << "cut at " << cut;
    }
    EXPECT_EQ(kept, 0) << "cuts that decoded as a partly grey picture";
}

TEST(ImageDecodeLimitsTest, DeclaredSizeAgainstTheTextureLimitsAndTheBudget) {
    struct Case {
        uint64_t w, h;
        bool ok;
    };
    const Case cases[] = {
        {1, 1, true},         {8192, 6144, true},  // the budget exactly: a 50 megapixel photo fits
        {6144, 8192, true},   {8160, 6120, true},
        {8192, 6145, false},  {8192, 8192, false},  // a texture may hold it, the decoders may not
        {16384, 4096, false},                       // likewise
        {16385, 1, false},                          // longer than a texture side
        {1, 16385, false},    {0, 100, false},
        {100, 0, false},      {uint64_t{1} << 32, 1, false},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(ImageCodec::CheckDeclaredSize("PNG", c.w, c.h), c.ok) << c.w << " x " << c.h;
        EXPECT_EQ(log.Count(LogLevel::Error, "PNG decode failed"), c.ok ? 0 : 1) << c.w << " x " << c.h;
    }
}

TEST(ImageDecodeLimitsTest, TinyFilesClaimingHugeImagesAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    const Case cases[] = {
        {"tiny PNG of 16384 x 4096", PngClaiming(16384, 4096), "is too large"},
        {"tiny PNG of 8192 x 8192", PngClaiming(8192, 8192), "is too large"},
        // Within the budget, but no deflate stream that short holds 16 Mi pixels.
        {"tiny PNG of 4096 x 4096", PngClaiming(4096, 4096), "cannot hold an image of 4096 x 4096"},
        {"small JPEG of 8192 x 8192", JpegClaiming(8192, 8192), "is too large"},
        {"small JPEG of 16384 x 4096", JpegClaiming(16384, 4096), "is too large"},
        // Within the budget, but far fewer coded bytes than one bit for each 8 x 8 block.
        {"small JPEG of 8192 x 6144", JpegClaiming(8192, 6144), "cannot hold an image of 8192 x 6144"},
        {"small JPEG of 2048 x 2048", JpegClaiming(2048, 2048), "cannot hold an image of 2048 x 2048"},
        {"small arithmetic-coded JPEG",
         [] {
             Bytes jpg = JpegClaiming(8192, 6144);
             jpg[FindMarker(jpg, 0xc0) + 1] = 0xc9;
             return jpg;
         }(),
         "arithmetic-coded images are not supported"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        EXPECT_LT(c.bytes.size(), 1000u) << c.name;
        LogCapture log;
        EXPECT_FALSE(ImageCodec::Decode(c.bytes)) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.name << ": refused by its header alone";
    }
}

TEST(ImageDecodeLimitsTest, FlatImagesThatDeflatePackTightlyStillDecode) {
    for (TextureFormat f : {TextureFormat::R8, TextureFormat::RGBA32}) {
        auto flat = Texture2D::Create(2048, 2048, f);
        const Bytes png = PngCodec::Encode(*flat, 9);
        ASSERT_FALSE(png.empty());
        auto back = ImageCodec::Decode(png);
        ASSERT_TRUE(back) << TextureFormatName(f) << ", " << png.size() << " bytes";
        EXPECT_EQ(back->width(), 2048);
    }
}

// The floor of one coded bit for each block is below what any encoder spends: flat pictures, the most
// compressible there are, still decode in every layout the codec meets.
TEST(ImageDecodeLimitsTest, FlatJpegsOfEveryLayoutStillDecode) {
    struct Case {
        const char* name;
        int w, h, pixelFormat, subsamp, flags;
    };
    const Case cases[] = {
        {"colour 4:2:0", 2048, 1536, TJPF_RGB, TJSAMP_420, 0},
        {"colour 4:4:4", 1024, 1024, TJPF_RGB, TJSAMP_444, 0},
        {"grey", 2048, 2048, TJPF_GRAY, TJSAMP_GRAY, 0},
        {"progressive colour", 2048, 1536, TJPF_RGB, TJSAMP_420, TJFLAG_PROGRESSIVE},
        {"progressive grey", 2048, 2048, TJPF_GRAY, TJSAMP_GRAY, TJFLAG_PROGRESSIVE},
        {"one long row", 4000, 8, TJPF_RGB, TJSAMP_420, 0},
        {"one pixel", 1, 1, TJPF_GRAY, TJSAMP_GRAY, 0},
    };
    for (const Case& c : cases) {
        const Bytes jpg = FlatJpeg(c.w, c.h, c.pixelFormat, c.subsamp, c.flags);
        ASSERT_FALSE(jpg.empty()) << c.name;
        LogCapture log;
        const auto back = JpegCodec::Decode(jpg);
        ASSERT_TRUE(back) << c.name << ", " << jpg.size() << " bytes";
        EXPECT_EQ(back->width(), c.w) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.name;
    }
}

// A valid header and then one chunk whose length says far more than the file holds: libpng would allocate
// that length before finding the file short, so the chunk is refused first.
TEST(ImageDecodeLimitsTest, PngChunksDeclaringMoreThanTheFileAreRefusedBeforeAllocating) {
    struct Case {
        const char* type;
        uint32_t length;
    };
    const Case cases[] = {
        {"tEXt", 0x7fffffff}, {"zTXt", 0x7fffffff}, {"iTXt", 0x7fffffff}, {"sPLT", 0x7fffffff},
        {"IDAT", 0x7fffffff}, {"prVt", 0x7fffffff}, {"tEXt", 0xffffffff}, {"tEXt", 1},
    };
    for (const Case& c : cases) {
        Bytes png = PngHeader(1, 1);
        AppendBe32(png, c.length);
        png.insert(png.end(), c.type, c.type + 4);
        ASSERT_EQ(png.size(), 41u);
        const std::string what = std::string(c.type) + " of " + std::to_string(c.length);
        LogCapture log;
        const vesko::test::PeakMemory memory;
        EXPECT_FALSE(ImageCodec::Decode(png)) << what;
        if (const auto grew = memory.GrowthBytes()) {
            EXPECT_LT(*grew, 50 << 20) << what;
        }
        EXPECT_EQ(
            log.Count(LogLevel::Error, "declares " + std::to_string(c.length) + " bytes, and 0 follow it"), 1)
            << what;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << what << ": refused by the chunk lengths alone";
    }
}

// Text and suggested palettes are dropped unread, wherever they stand: damaged ones leave no warning and
// the picture whole.
TEST(ImageDecodeLimitsTest, PngTextChunksAreSkippedUnread) {
    auto t = Texture2D::Create(3, 2, TextureFormat::RGBA32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) t->SetPixel(x, y, {x / 2.f, float(y), 0.5f, 1});
    const Bytes plain = PngCodec::Encode(*t, 6);
    ASSERT_GT(plain.size(), 33u + 12u);
    const Bytes damaged[] = {
        {},                                                                  // no keyword
        {'k', 0, 0, 'n', 'o', 't', ' ', 'd', 'e', 'f', 'l', 'a', 't', 'e'},  // not a deflate stream
        Bytes(70, 'k'),  // a keyword longer than 79 bytes, no end
    };
    Bytes png(plain.begin(), plain.begin() + 33);  // the signature and header
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT"})
        for (const Bytes& d : damaged) AppendChunk(png, type, d);
    png.insert(png.end(), plain.begin() + 33, plain.end() - 12);  // the image data
    AppendChunk(png, "zTXt", damaged[1]);
    AppendChunk(png, "tEXt", {});
    AppendChunk(png, "IEND", {});
    LogCapture log;
    const auto back = ImageCodec::Decode(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPixels32(), t->GetPixels32());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// A JPEG asked for at a smaller width is decoded at the smallest of the decoder's scales that still covers
// it, never enlarged.
TEST(ImageDecodeLimitsTest, JpegsDecodeScaledTowardsTheWidthAskedFor) {
    const Bytes jpg = PhotoJpeg(800, 400);
    struct Case {
        int fit;
        int w, h;
    };
    for (const Case& c : {Case{0, 800, 400}, Case{190, 200, 100}, Case{200, 200, 100}, Case{201, 300, 150},
                          Case{100, 100, 50}, Case{1, 100, 50}, Case{900, 800, 400}}) {
        LogCapture log;
        const auto t = ImageCodec::Decode(jpg, c.fit);
        ASSERT_TRUE(t) << c.fit;
        EXPECT_EQ(std::pair(t->width(), t->height()), std::pair(c.w, c.h)) << c.fit;
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.fit;
    }
    const auto png =
        ImageCodec::Decode(PngCodec::Encode(*Texture2D::Create(64, 32, TextureFormat::RGB24)), 8);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 64) << "a PNG is decoded whole";
}
