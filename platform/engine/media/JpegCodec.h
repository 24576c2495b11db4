#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/engine/media/Texture2D.h"

namespace vesko::engine {

// Baseline JPEG through TurboJPEG. Decoding gives RGB24, or R8 for grey images; CMYK files are refused.
// Warnings of the decoder (stray bytes between markers, say) are logged and the image kept, but damaged or
// cut-off image data answers none, as does an image larger than the decoding budget (ImageCodec). Encoding
// drops alpha (Alpha8 is written as grey levels of its alpha) and uses 4:2:0 chroma for colour. Thread-safe.
class JpegCodec {
public:
    static constexpr float kDefaultQuality = 90.f;

    static bool HasSignature(std::span<const uint8_t> a_bytes);
    static std::shared_ptr<Texture2D> Decode(std::span<const uint8_t> a_bytes);
    // The same at the smallest of the decoder's scales whose size still covers a_nFitWidth x a_nFitHeight
    // (0: that side does not count; both 0: the whole size), which costs the pixels of that size only.
    static std::shared_ptr<Texture2D> Decode(std::span<const uint8_t> a_bytes, int a_nFitWidth,
                                             int a_nFitHeight);
    // The frame header's width and height, read without decoding; none without a readable header.
    static std::optional<std::pair<int64_t, int64_t>> DeclaredSize(std::span<const uint8_t> a_bytes);
    // Quality on the usual 1..100 scale of baseline encoders; values outside are taken as 1 or 100.
    static std::vector<uint8_t> Encode(const Texture2D& a_texture, float a_fQuality = kDefaultQuality);
    // RGB rows from the top, 3 bytes a pixel, for a picture taller than a texture may be (a file holds up to
    // kMaxSide lines); none, with a log line, for a size it cannot hold or too few bytes.
    static constexpr int kMaxSide = 65500;
    static std::vector<uint8_t> EncodeRgbRows(std::span<const uint8_t> a_rgb, int a_nWidth, int a_nHeight,
                                              float a_fQuality = kDefaultQuality);
    static int QualityToInt(float a_fQuality);
};

}  // namespace vesko::engine
