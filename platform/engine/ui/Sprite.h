#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace vesko::engine {

// Decoded pixels, RGBA with 8 bits per channel, rows from the top.
struct PixelData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// A picture that images show: its size in pixels, its pivot (fractions of the size) and its pixels, which may
// be absent (a sprite known by size only). Shared and never changed once made.
struct Sprite {
    std::string name;
    int width = 0;
    int height = 0;
    Vec2 pivot{0.5f, 0.5f};
    std::shared_ptr<const PixelData> pixels;
};

using SpriteHandle = std::shared_ptr<const Sprite>;

}  // namespace vesko::engine
