#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/engine/media/Texture2D.h"

namespace vesko::engine {

// PNG through libpng. Decoding gives RGBA32 for images with any transparency (alpha channel, tRNS), RGB24
// for opaque colour and palette images and R8 for opaque grey; 16-bit channels are scaled to 8 bits.
// Text chunks are dropped unread, and a chunk longer than the bytes that follow it is refused before libpng
// allocates for it. Encoding follows the texture's format: RGBA, RGB, grey, and grey with alpha for Alpha8.
// Thread-safe.
class PngCodec {
public:
    static bool HasSignature(std::span<const uint8_t> a_bytes);
    static std::shared_ptr<Texture2D> Decode(std::span<const uint8_t> a_bytes);
    // The header's width and height; none without a whole header.
    static std::optional<std::pair<int64_t, int64_t>> DeclaredSize(std::span<const uint8_t> a_bytes);
    // zlib level 0..9 (clamped). Empty on failure.
    static std::vector<uint8_t> Encode(const Texture2D& a_texture, int a_nCompressionLevel = 6);
};

}  // namespace vesko::engine
