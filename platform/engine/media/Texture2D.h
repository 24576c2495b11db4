#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/media/Color.h"

namespace vesko::engine {

enum class TextureFormat {
    RGBA32,  // 4 bytes: r, g, b, a
    RGB24,   // 3 bytes: r, g, b; reads with alpha 1
    Alpha8,  // 1 byte of coverage; reads as white with that alpha
    R8,      // 1 byte of grey; reads as (v, v, v, 1)
};

int BytesPerPixel(TextureFormat a_format);
const char* TextureFormatName(TextureFormat a_format);

// A readable image in memory. Pixel (0, 0) is the lower-left corner and rows are stored bottom row first,
// so rectangles read from the screen or cropped from a photo are addressed from the bottom. Textures are
// shared (the loader's cache and every sprite made from one hold the same texture). Main thread, except
// for a copy that has been handed to a worker whole.
class Texture2D {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    // Sides up to kMaxSide and at most kMaxPixels in all: larger ones are refused before anything is
    // allocated, so a lying image header cannot take the process down.
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = 64ll * 1024 * 1024;

    Texture2D(PassKey, int a_nWidth, int a_nHeight, TextureFormat a_format);
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // Cleared to zero (transparent black); none, with a log line, for a size out of range.
    static std::shared_ptr<Texture2D> Create(int a_nWidth, int a_nHeight,
                                             TextureFormat a_format = TextureFormat::RGBA32);
    // The 2 x 2 texture of one colour that stands in for an empty or a filled sprite; already applied.
    static std::shared_ptr<Texture2D> Create2x2(Color a_fill);
    static bool IsValidSize(int a_nWidth, int a_nHeight);

    std::shared_ptr<Texture2D> Clone() const;

    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    TextureFormat format() const { return m_format; }
    int bytesPerPixel() const { return BytesPerPixel(m_format); }
    // Grows with every Apply and with every change of size or content made as a whole.
    uint64_t version() const { return m_nVersion; }

    // Coordinates outside the texture are clamped to its edge on reading and ignored on writing.
    Color GetPixel(int a_nX, int a_nY) const;
    void SetPixel(int a_nX, int a_nY, Color a_color);
    // u, v in 0..1 across the texture, edge pixels held beyond; pixel centres at (x + 0.5) / width.
    Color GetPixelBilinear(float a_fU, float a_fV) const;

    // Blocks, bottom row first. Out-of-range blocks and wrong sizes answer empty / false with a log line.
    std::vector<Color32> GetPixels32() const;
    std::vector<Color32> GetPixels32(int a_nX, int a_nY, int a_nWidth, int a_nHeight) const;
    bool SetPixels32(std::span<const Color32> a_pixels);
    bool SetPixels32(int a_nX, int a_nY, int a_nWidth, int a_nHeight, std::span<const Color32> a_pixels);
    std::vector<Color> GetPixels(int a_nX, int a_nY, int a_nWidth, int a_nHeight) const;
    bool SetPixels(int a_nX, int a_nY, int a_nWidth, int a_nHeight, std::span<const Color> a_pixels);

    // The stored bytes, tightly packed in the texture's format, bottom row first.
    std::span<uint8_t> rawData() { return m_data; }
    std::span<const uint8_t> rawData() const { return m_data; }
    bool LoadRawData(std::span<const uint8_t> a_bytes);

    // Marks the pixels as changed, for whoever draws the texture.
    void Apply() { ++m_nVersion; }

    // New size (and format), contents cleared; the texture keeps its identity. False when out of range.
    bool Reinitialize(int a_nWidth, int a_nHeight);
    bool Reinitialize(int a_nWidth, int a_nHeight, TextureFormat a_format);
    // Takes size, format and pixels of another texture.
    void CopyFrom(const Texture2D& a_source);

    // Decodes PNG or JPEG bytes into this texture (size and format follow the image). On failure the texture
    // stays as it was and the answer is false.
    bool LoadImage(std::span<const uint8_t> a_bytes);
    // Empty on failure.
    std::vector<uint8_t> EncodeToPng(int a_nCompressionLevel = 6) const;
    std::vector<uint8_t> EncodeToJpg(float a_fQuality = 90.f) const;

    // Cairo's image layout: native-endian 32-bit ARGB, premultiplied, top row first, a_nStride bytes a row.
    static std::shared_ptr<Texture2D> FromArgb32Premultiplied(const uint8_t* a_pData, int a_nWidth,
                                                              int a_nHeight, int a_nStride,
                                                              TextureFormat a_format = TextureFormat::RGBA32);
    void WriteArgb32Premultiplied(uint8_t* a_pDest, int a_nStride) const;

private:
    Color32 Read32(size_t a_nIndex) const;
    void Write32(size_t a_nIndex, Color32 a_c);
    bool BlockInRange(int a_nX, int a_nY, int a_nWidth, int a_nHeight, const char* a_pWhat) const;

    int m_nWidth;
    int m_nHeight;
    TextureFormat m_format;
    uint64_t m_nVersion = 0;
    std::vector<uint8_t> m_data;
};

// A resampled copy for thumbnails and fitting: a tent filter widened to the shrink factor (bilinear when
// enlarging, an area-weighted average when shrinking), with colours weighted by alpha so transparent pixels
// do not darken the edges. The copy has the source's format; none for a size out of range.
std::shared_ptr<Texture2D> ScaledCopy(const Texture2D& a_source, int a_nWidth, int a_nHeight);

}  // namespace vesko::engine
