#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/engine/media/Texture2D.h"

namespace vesko::engine {

// Picks the decoder by the file's signature, not by its name: a PNG saved as ".jpg" still reads.
class ImageCodec {
public:
    // The most pixels a decoder allocates for one image: the full-size photo of a 48 or 50 megapixel phone
    // camera (8160 x 6120) fits, while the 64 Mi pixels a texture may hold (256 MB as RGBA) are refused, so a
    // header of a few bytes cannot make a decoder ask for that much memory.
    static constexpr int64_t kMaxDecodePixels = 8192ll * 6144;

    // True when an image of the declared size may be decoded: within the texture limits and the budget above.
    // Logs the refusal, naming the codec.
    static bool CheckDeclaredSize(const char* a_pCodec, uint64_t a_nWidth, uint64_t a_nHeight);

    // None, with a log line, for anything that is not a whole PNG or JPEG image.
    static std::shared_ptr<Texture2D> Decode(std::span<const uint8_t> a_bytes);
    // The same, a JPEG scaled down towards a_nFitWidth (JpegCodec::Decode); a PNG whole.
    static std::shared_ptr<Texture2D> Decode(std::span<const uint8_t> a_bytes, int a_nFitWidth);
    static std::shared_ptr<Texture2D> DecodeFile(const std::filesystem::path& a_path);
    // The file's bytes; none, with a log line, when it cannot be read or is too large for an image.
    static std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& a_path);
    // The width and height the image's header declares, read without decoding; none for anything that
    // is no PNG or JPEG header.
    static std::optional<std::pair<int64_t, int64_t>> DeclaredSize(std::span<const uint8_t> a_bytes);
};

}  // namespace vesko::engine
