/*
 * Holds an image as tightly packed bytes, bottom row first, and converts between its four formats
 * and colours. Single pixels pass through Read32 and Write32, which take a pixel index and check
 * nothing, so the public methods clamp or check coordinates first. Calls that replace the whole
 * image (Reinitialize, CopyFrom, LoadImage) raise m_nVersion, while the pixel writers and
 * LoadRawData leave it alone. Files go through the codecs, premultiplied ARGB buffers are
 * converted here, and ScaledCopy resamples into a new texture.
 */
#include "platform/engine/media/Texture2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/JpegCodec.h"
#include "platform/engine/media/PngCodec.h"

namespace vesko::engine {

// Both the buffer's size and every pixel offset come from this number, so a new format needs a
// case here as well as in Read32, Write32 and GetPixels32. The return after the switch is reached
// only by a value outside the enum.
int BytesPerPixel(TextureFormat a_format) {
    switch (a_format) {
        case TextureFormat::RGBA32:
            return 4;
        case TextureFormat::RGB24:
            return 3;
        case TextureFormat::Alpha8:
        case TextureFormat::R8:
            return 1;
    }
    return 4;
}

const char* TextureFormatName(TextureFormat a_format) {
    switch (a_format) {
        case TextureFormat::RGBA32:
            return "RGBA32";
        case TextureFormat::RGB24:
            return "RGB24";
        case TextureFormat::Alpha8:
            return "Alpha8";
        case TextureFormat::R8:
            return "R8";
    }
    return "?";
}

// The area is computed in 64 bits, so two large sides cannot wrap around to a small product and
// pass.
bool Texture2D::IsValidSize(int a_nWidth, int a_nHeight) {
    return a_nWidth > 0 && a_nHeight > 0 && a_nWidth <= kMaxSide && a_nHeight <= kMaxSide &&
           static_cast<int64_t>(a_nWidth) * a_nHeight <= kMaxPixels;
}

// Does not check the size; Create does that first. The buffer starts at zero, which reads as
// transparent in the formats with alpha and as black in the others. A 3 x 2 RGB24 texture takes 3
// * 2 * 3 = 18 bytes.
Texture2D::Texture2D(PassKey, int a_nWidth, int a_nHeight, TextureFormat a_format)
    : m_nWidth(a_nWidth),
      m_nHeight(a_nHeight),
      m_format(a_format),
      m_data(static_cast<size_t>(a_nWidth) * a_nHeight * BytesPerPixel(a_format), 0) {}

// Answers null, with a log line, both for a size out of range and when the pixels cannot be
// allocated.
std::shared_ptr<Texture2D> Texture2D::Create(int a_nWidth, int a_nHeight, TextureFormat a_format) {
    if (!IsValidSize(a_nWidth, a_nHeight)) {
        Log::Error("texture size out of range: " + std::to_string(a_nWidth) + " x " +
                   std::to_string(a_nHeight));
        return nullptr;
    }
    try {
        return std::make_shared<Texture2D>(PassKey{}, a_nWidth, a_nHeight, a_format);
    } catch (const std::bad_alloc&) {
        Log::Error("out of memory for a texture of " + std::to_string(a_nWidth) + " x " +
                   std::to_string(a_nHeight));
        return nullptr;
    }
}

std::shared_ptr<Texture2D> Texture2D::Create2x2(Color a_fill) {
    auto t = Create(2, 2, TextureFormat::RGBA32);
    const Color32 c = ToColor32(a_fill);
    for (size_t i = 0; i < 4; ++i) t->Write32(i, c);
    t->Apply();
    return t;
}

// Create has already sized the buffer for the same format, so the copy fills it without growing
// it. The version count is not carried over.
std::shared_ptr<Texture2D> Texture2D::Clone() const {
    auto t = Create(m_nWidth, m_nHeight, m_format);
    if (t) t->m_data = m_data;
    return t;
}

// Channels the format lacks are filled in: RGB24 and R8 read as opaque, Alpha8 as white with the
// stored alpha. GetPixels32 repeats these rules in its own loops, so the two must change together.
Color32 Texture2D::Read32(size_t a_nIndex) const {
    const uint8_t* p = m_data.data() + a_nIndex * BytesPerPixel(m_format);
    switch (m_format) {
        case TextureFormat::RGBA32:
            return {p[0], p[1], p[2], p[3]};
        case TextureFormat::RGB24:
            return {p[0], p[1], p[2], 255};
        case TextureFormat::Alpha8:
            return {255, 255, 255, p[0]};
        case TextureFormat::R8:
            return {p[0], p[0], p[0], 255};
    }
    return {};
}

// Channels the format lacks are lost: RGB24 and R8 drop alpha, Alpha8 keeps nothing else. The R8
// weights add up to 1000 and the added 500 rounds to nearest, so pure red gives (76245 + 500) /
// 1000 = 76.
void Texture2D::Write32(size_t a_nIndex, Color32 a_c) {
    uint8_t* p = m_data.data() + a_nIndex * BytesPerPixel(m_format);
    switch (m_format) {
        case TextureFormat::RGBA32:
            p[0] = a_c.r, p[1] = a_c.g, p[2] = a_c.b, p[3] = a_c.a;
            break;
        case TextureFormat::RGB24:
            p[0] = a_c.r, p[1] = a_c.g, p[2] = a_c.b;
            break;
        case TextureFormat::Alpha8:
            p[0] = a_c.a;
            break;
        case TextureFormat::R8:
            // Rec. 601 luma; a grey colour keeps its exact level.
            p[0] = static_cast<uint8_t>((299 * a_c.r + 587 * a_c.g + 114 * a_c.b + 500) / 1000);
            break;
    }
}

// Coordinates outside give the nearest edge pixel: (-3, 5) in a 4 x 4 texture reads (0, 3).
// SetPixel, by contrast, ignores such coordinates.
Color Texture2D::GetPixel(int a_nX, int a_nY) const {
    const int x = std::clamp(a_nX, 0, m_nWidth - 1);
    const int y = std::clamp(a_nY, 0, m_nHeight - 1);
    return ToColor(Read32(static_cast<size_t>(y) * m_nWidth + x));
}

void Texture2D::SetPixel(int a_nX, int a_nY, Color a_color) {
    if (a_nX < 0 || a_nY < 0 || a_nX >= m_nWidth || a_nY >= m_nHeight) return;
    if (m_format == TextureFormat::R8) {
        // Keep float precision for the luma instead of rounding each channel first.
        const float luma = 0.299f * a_color.r + 0.587f * a_color.g + 0.114f * a_color.b;
        // R8 has one byte a pixel, so the pixel index is also the byte offset.
        m_data[static_cast<size_t>(a_nY) * m_nWidth + a_nX] = ChannelToByte(luma);
        return;
    }
    Write32(static_cast<size_t>(a_nY) * m_nWidth + a_nX, ToColor32(a_color));
}

Color Texture2D::GetPixelBilinear(float a_fU, float a_fV) const {
    // A NaN would pass through the clamp, and turning it into an int is undefined. Infinities also
    // become 0 here instead of going to an edge.
    if (!std::isfinite(a_fU)) a_fU = 0;
    if (!std::isfinite(a_fV)) a_fV = 0;
    const float fx = std::clamp(a_fU * m_nWidth - 0.5f, 0.f, static_cast<float>(m_nWidth - 1));
    const float fy = std::clamp(a_fV * m_nHeight - 0.5f, 0.f, static_cast<float>(m_nHeight - 1));
    // fx and fy are not negative after the clamp, so the cast rounds down. In the last column or
    // row the second neighbour is the same pixel as the first.
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, m_nWidth - 1), y1 = std::min(y0 + 1, m_nHeight - 1);
    const float tx = fx - x0, ty = fy - y0;
    const Color c00 = GetPixel(x0, y0), c10 = GetPixel(x1, y0), c01 = GetPixel(x0, y1),
                c11 = GetPixel(x1, y1);
    // Mixes the four straight channels separately, first along x and then along y; colour is not
    // weighted by alpha as it is in ScaledCopy.
    auto mix = [&](float a, float b, float c, float d) {
        return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
    };
    return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
            mix(c00.a, c10.a, c01.a, c11.a)};
}

// The size is subtracted from the texture's side instead of added to the position, because that
// sum could overflow for a huge position. A block 3 wide fits a texture 8 wide up to x = 5. Empty
// blocks pass, even right at the far edge.
bool Texture2D::BlockInRange(int a_nX, int a_nY, int a_nWidth, int a_nHeight, const char* a_pWhat) const {
    if (a_nX >= 0 && a_nY >= 0 && a_nWidth >= 0 && a_nHeight >= 0 && a_nX <= m_nWidth - a_nWidth &&
        a_nY <= m_nHeight - a_nHeight)
        return true;
    Log::Error(std::string(a_pWhat) + ": block (" + std::to_string(a_nX) + ", " + std::to_string(a_nY) +
               ", " + std::to_string(a_nWidth) + " x " + std::to_string(a_nHeight) +
               ") is outside the texture of " + std::to_string(m_nWidth) + " x " + std::to_string(m_nHeight));
    return false;
}

std::vector<Color32> Texture2D::GetPixels32() const { return GetPixels32(0, 0, m_nWidth, m_nHeight); }

// Rows come out in the texture's order, lowest first. A refused block gives an empty vector, just
// as a block without pixels does.
std::vector<Color32> Texture2D::GetPixels32(int a_nX, int a_nY, int a_nWidth, int a_nHeight) const {
    if (!BlockInRange(a_nX, a_nY, a_nWidth, a_nHeight, "GetPixels32")) return {};
    std::vector<Color32> out(static_cast<size_t>(a_nWidth) * a_nHeight);
    Color32* dst = out.data();
    const int bpp = bytesPerPixel();
    // One loop per format: this is the path bulk readers (scaling, cropping) take.
    for (int y = a_nY; y < a_nY + a_nHeight; ++y) {
        const uint8_t* p = m_data.data() + (static_cast<size_t>(y) * m_nWidth + a_nX) * bpp;
        switch (m_format) {
            case TextureFormat::RGBA32:
                // Copies whole rows, which relies on Color32 being four bytes in the order r, g,
                // b, a.
                std::memcpy(dst, p, static_cast<size_t>(a_nWidth) * 4);
                break;
            case TextureFormat::RGB24:
                for (int x = 0; x < a_nWidth; ++x, p += 3) dst[x] = {p[0], p[1], p[2], 255};
                break;
            case TextureFormat::Alpha8:
                for (int x = 0; x < a_nWidth; ++x) dst[x] = {255, 255, 255, p[x]};
                break;
            case TextureFormat::R8:
                for (int x = 0; x < a_nWidth; ++x) dst[x] = {p[x], p[x], p[x], 255};
                break;
        }
        dst += a_nWidth;
    }
    return out;
}

bool Texture2D::SetPixels32(std::span<const Color32> a_pixels) {
    return SetPixels32(0, 0, m_nWidth, m_nHeight, a_pixels);
}

bool Texture2D::SetPixels32(int a_nX, int a_nY, int a_nWidth, int a_nHeight,
                            std::span<const Color32> a_pixels) {
    if (!BlockInRange(a_nX, a_nY, a_nWidth, a_nHeight, "SetPixels32")) return false;
    // The range check has already ruled out negative sides, so the cast cannot turn one into a
    // huge count. Both checks come before the first write, so a refused call leaves the pixels as
    // they were.
    if (a_pixels.size() != static_cast<size_t>(a_nWidth) * a_nHeight) {
        Log::Error("SetPixels32: " + std::to_string(a_pixels.size()) + " pixels given for a block of " +
                   std::to_string(a_nWidth) + " x " + std::to_string(a_nHeight));
        return false;
    }
    size_t i = 0;
    for (int y = a_nY; y < a_nY + a_nHeight; ++y)
        for (int x = a_nX; x < a_nX + a_nWidth; ++x)
            Write32(static_cast<size_t>(y) * m_nWidth + x, a_pixels[i++]);
    return true;
}

std::vector<Color> Texture2D::GetPixels(int a_nX, int a_nY, int a_nWidth, int a_nHeight) const {
    if (!BlockInRange(a_nX, a_nY, a_nWidth, a_nHeight, "GetPixels")) return {};
    std::vector<Color> out;
    out.reserve(static_cast<size_t>(a_nWidth) * a_nHeight);
    for (int y = a_nY; y < a_nY + a_nHeight; ++y)
        for (int x = a_nX; x < a_nX + a_nWidth; ++x) out.push_back(GetPixel(x, y));
    return out;
}

// Goes through SetPixel, so for R8 the luma is taken from the float channels, where SetPixels32
// takes it from channels already rounded to bytes.
bool Texture2D::SetPixels(int a_nX, int a_nY, int a_nWidth, int a_nHeight, std::span<const Color> a_pixels) {
    if (!BlockInRange(a_nX, a_nY, a_nWidth, a_nHeight, "SetPixels")) return false;
    if (a_pixels.size() != static_cast<size_t>(a_nWidth) * a_nHeight) {
        Log::Error("SetPixels: " + std::to_string(a_pixels.size()) + " pixels given for a block of " +
                   std::to_string(a_nWidth) + " x " + std::to_string(a_nHeight));
        return false;
    }
    size_t i = 0;
    for (int y = a_nY; y < a_nY + a_nHeight; ++y)
        for (int x = a_nX; x < a_nX + a_nWidth; ++x) SetPixel(x, y, a_pixels[i++]);
    return true;
}

// Takes the bytes as they are, so they must already have this texture's format and row order, with
// no padding between rows.
bool Texture2D::LoadRawData(std::span<const uint8_t> a_bytes) {
    if (a_bytes.size() != m_data.size()) {
        Log::Error("LoadRawData: " + std::to_string(a_bytes.size()) + " bytes given, " +
                   std::to_string(m_data.size()) + " needed for " + TextureFormatName(m_format) + " " +
                   std::to_string(m_nWidth) + " x " + std::to_string(m_nHeight));
        return false;
    }
    std::memcpy(m_data.data(), a_bytes.data(), a_bytes.size());
    return true;
}

bool Texture2D::Reinitialize(int a_nWidth, int a_nHeight) {
    return Reinitialize(a_nWidth, a_nHeight, m_format);
}

// The old pixels are not kept: the new buffer is all zero. It is allocated before any member
// changes, so a failure leaves the texture as it was.
bool Texture2D::Reinitialize(int a_nWidth, int a_nHeight, TextureFormat a_format) {
    if (!IsValidSize(a_nWidth, a_nHeight)) {
        Log::Error("Reinitialize: size out of range: " + std::to_string(a_nWidth) + " x " +
                   std::to_string(a_nHeight));
        return false;
    }
    try {
        std::vector<uint8_t> data(static_cast<size_t>(a_nWidth) * a_nHeight * BytesPerPixel(a_format), 0);
        m_data.swap(data);
    } catch (const std::bad_alloc&) {
        Log::Error("Reinitialize: out of memory");
        return false;
    }
    m_nWidth = a_nWidth;
    m_nHeight = a_nHeight;
    m_format = a_format;
    ++m_nVersion;
    return true;
}

// Copying a texture onto itself leaves even the version alone. Otherwise this texture's own count
// goes up by one; the source's count is not taken over. The pixel copy, the one step that can
// throw, comes before the size and format change.
void Texture2D::CopyFrom(const Texture2D& a_source) {
    if (&a_source == this) return;
    m_data = a_source.m_data;
    m_nWidth = a_source.m_nWidth;
    m_nHeight = a_source.m_nHeight;
    m_format = a_source.m_format;
    ++m_nVersion;
}

// Decodes into a separate texture and then takes over its buffer, size and format, so an image
// that fails to decode changes nothing here. Holders of this object see the new picture without
// getting a new pointer.
bool Texture2D::LoadImage(std::span<const uint8_t> a_bytes) {
    auto decoded = ImageCodec::Decode(a_bytes);
    if (!decoded) return false;
    m_data.swap(decoded->m_data);
    m_nWidth = decoded->m_nWidth;
    m_nHeight = decoded->m_nHeight;
    m_format = decoded->m_format;
    ++m_nVersion;
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPng(int a_nCompressionLevel) const {
    return PngCodec::Encode(*this, a_nCompressionLevel);
}

std::vector<uint8_t> Texture2D::EncodeToJpg(float a_fQuality) const {
    return JpegCodec::Encode(*this, a_fQuality);
}

// Reads 32-bit words with alpha in the top byte, rows from the top and a_nStride bytes apart.
// Write32 then keeps what a_format can hold, so Alpha8 takes the coverage alone.
std::shared_ptr<Texture2D> Texture2D::FromArgb32Premultiplied(const uint8_t* a_pData, int a_nWidth,
                                                              int a_nHeight, int a_nStride,
                                                              TextureFormat a_format) {
    auto t = Create(a_nWidth, a_nHeight, a_format);
    if (!t) return nullptr;
    if (!a_pData || a_nStride < a_nWidth * 4) {
        Log::Error("FromArgb32Premultiplied: no data or a stride shorter than a row");
        return nullptr;
    }
    for (int row = 0; row < a_nHeight; ++row) {
        const uint8_t* src = a_pData + static_cast<size_t>(row) * a_nStride;
        // Turns the rows over: in an image 3 high, source row 0 lands in texture row 2.
        const size_t base = static_cast<size_t>(a_nHeight - 1 - row) * a_nWidth;
        for (int x = 0; x < a_nWidth; ++x) {
            uint32_t p;
            // Copied byte by byte because a row need not start at an address aligned for uint32_t.
            std::memcpy(&p, src + x * 4, 4);
            const uint32_t a = p >> 24;
            // Divides by alpha, rounding to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 =
            // 128. A channel above its alpha is not valid premultiplied data and would exceed 255,
            // hence the cap. With alpha 0 the colour is unknown and becomes black.
            auto unpremultiply = [a](uint32_t c) -> uint8_t {
                if (a == 0) return 0;
                return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
            };
            t->Write32(base + x, {unpremultiply((p >> 16) & 0xff), unpremultiply((p >> 8) & 0xff),
                                  unpremultiply(p & 0xff), static_cast<uint8_t>(a)});
        }
    }
    return t;
}

// The caller provides a_nStride bytes for each row, at least 4 a pixel; bytes past a row's last
// pixel are not touched. Rows are written from the top, the reverse of the texture's order.
void Texture2D::WriteArgb32Premultiplied(uint8_t* a_pDest, int a_nStride) const {
    for (int row = 0; row < m_nHeight; ++row) {
        uint8_t* dst = a_pDest + static_cast<size_t>(row) * a_nStride;
        const size_t base = static_cast<size_t>(m_nHeight - 1 - row) * m_nWidth;
        for (int x = 0; x < m_nWidth; ++x) {
            const Color32 c = Read32(base + x);
            // Rounds to nearest and never exceeds alpha: 128 at alpha 128 gives (16384 + 127) /
            // 255 = 64, which FromArgb32Premultiplied turns back into 128. At low alpha the colour
            // is lost: 100 at alpha 1 gives 0.
            auto premultiply = [a = c.a](uint32_t v) { return (v * a + 127) / 255; };
            const uint32_t p =
                (uint32_t{c.a} << 24) | (premultiply(c.r) << 16) | (premultiply(c.g) << 8) | premultiply(c.b);
            std::memcpy(dst + x * 4, &p, 4);
        }
    }
}

namespace {

// Source taps of one output sample along an axis.
struct Taps {
    // The source index that weights[0] belongs to; weights[k] goes with first + k.
    int first = 0;
    std::vector<float> weights;
};

// Gives each output sample a triangle of weights around its centre in source coordinates. Going
// from 4 to 2, output 0 has its centre at 1 and a support of 2, so sources 0, 1 and 2 get 0.75,
// 0.75 and 0.25, or 3/7, 3/7 and 1/7 once normalised. At equal sizes the neighbours weigh 0 and
// each sample is copied.
std::vector<Taps> TentTaps(int a_nIn, int a_nOut) {
    const double scale = static_cast<double>(a_nIn) / a_nOut;
    // Shrinking widens the triangle so that no source pixel is skipped. Enlarging keeps it at 1,
    // which is plain linear interpolation between neighbours.
    const double support = std::max(scale, 1.0);
    std::vector<Taps> taps(a_nOut);
    for (int i = 0; i < a_nOut; ++i) {
        const double centre = (i + 0.5) * scale;
        // Taps beyond the image are cut off, so first + k always stays a valid source index.
        const int lo = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int hi = std::min(a_nIn, static_cast<int>(std::ceil(centre + support)));
        Taps& t = taps[i];
        t.first = lo;
        double sum = 0;
        for (int j = lo; j < hi; ++j) {
            const double w = std::max(0.0, 1.0 - std::fabs((j + 0.5 - centre) / support));
            t.weights.push_back(static_cast<float>(w));
            sum += w;
        }
        if (sum <= 0) {  // cannot happen with a positive support, but never divide by it
            t.first = std::clamp(static_cast<int>(centre), 0, a_nIn - 1);
            t.weights.assign(1, 1.f);
            continue;
        }
        // Makes the weights add up to 1, also where the edge cut some off, so an even area keeps
        // its level.
        for (float& w : t.weights) w = static_cast<float>(w / sum);
    }
    return taps;
}

using Px = std::array<float, 4>;  // premultiplied r, g, b and alpha

// k holds 1/255 twice, once for alpha and once for the channel, so all four results lie in 0..1.
Px Premultiplied(Color32 a_c) {
    constexpr float kScale = 1.f / 255.f;
    const float a = a_c.a * kScale;
    const float k = a * kScale;
    return {a_c.r * k, a_c.g * k, a_c.b * k, a};
}

// Alpha this small is far below one step of 1/255, so the pixel counts as empty and the division
// by nearly zero is avoided.
Color Unpremultiplied(const Px& a_p) {
    if (a_p[3] <= 1e-6f) return {0, 0, 0, 0};
    return {a_p[0] / a_p[3], a_p[1] / a_p[3], a_p[2] / a_p[3], a_p[3]};
}

}  // namespace

// Filters each source row along x, then adds it, weighted, to the output rows it feeds, so only
// one source row is expanded at a time. Working premultiplied keeps hidden colour out: opaque red
// and fully transparent green in equal parts give red at half alpha, with no green. The result has
// the source's format.
std::shared_ptr<Texture2D> ScaledCopy(const Texture2D& a_source, int a_nWidth, int a_nHeight) {
    auto out = Texture2D::Create(a_nWidth, a_nHeight, a_source.format());
    if (!out) return nullptr;
    const int w = a_source.width(), h = a_source.height();
    const auto tapsX = TentTaps(w, a_nWidth);
    const auto tapsY = TentTaps(h, a_nHeight);
    // Which output rows each source row feeds, and how much: rows then stream through once.
    std::vector<std::vector<std::pair<int, float>>> feeds(static_cast<size_t>(h));
    // Turns the vertical taps around, from sources per output to outputs per source. Going from 4
    // rows to 2, source row 2 feeds output 0 with 1/7 and output 1 with 3/7.
    for (int yo = 0; yo < a_nHeight; ++yo)
        for (size_t k = 0; k < tapsY[yo].weights.size(); ++k)
            feeds[tapsY[yo].first + k].emplace_back(yo, tapsY[yo].weights[k]);
    std::vector<Px> sums(static_cast<size_t>(a_nWidth) * a_nHeight, Px{});
    std::vector<Px> row(static_cast<size_t>(w));
    std::vector<Px> scaledRow(static_cast<size_t>(a_nWidth));
    for (int y = 0; y < h; ++y) {
        if (feeds[y].empty()) continue;
        const auto src = a_source.GetPixels32(0, y, w, 1);
        for (int x = 0; x < w; ++x) row[x] = Premultiplied(src[x]);
        for (int xo = 0; xo < a_nWidth; ++xo) {
            const Taps& t = tapsX[xo];
            const Px* p = &row[t.first];
            const float* wt = t.weights.data();
            float r = 0, g = 0, b = 0, a = 0;
            for (size_t k = 0, n = t.weights.size(); k < n; ++k) {
                r += p[k][0] * wt[k];
                g += p[k][1] * wt[k];
                b += p[k][2] * wt[k];
                a += p[k][3] * wt[k];
            }
            scaledRow[xo] = {r, g, b, a};
        }
        // An output row is complete only when the last source row feeding it has been added, so
        // the conversion back to bytes waits until after the loop.
        for (const auto& [yo, weight] : feeds[y]) {
            Px* dst = &sums[static_cast<size_t>(yo) * a_nWidth];
            for (int xo = 0; xo < a_nWidth; ++xo)
                for (int c = 0; c < 4; ++c) dst[xo][c] += scaledRow[xo][c] * weight;
        }
    }
    std::vector<Color32> result(sums.size());
    for (size_t i = 0; i < sums.size(); ++i) result[i] = ToColor32(Unpremultiplied(sums[i]));
    out->SetPixels32(result);
    out->Apply();
    return out;
}

}  // namespace vesko::engine
