#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/engine/media/Texture2D.h"

namespace vesko::engine {

// Picks the decoder by the file's signature, not by its name: a PNG saved as ".jpg" still reads.
class ImageCodec {
public:
    // None, with a log line, for anything that is not a whole PNG or JPEG image.
    static std::shared_ptr<Texture2D> Decode(std::span<const uint8_t> a_bytes);
    static std::shared_ptr<Texture2D> DecodeFile(const std::filesystem::path& a_path);
};

}  // namespace vesko::engine
