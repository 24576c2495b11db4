/*
 * Converts colours between float channels and 8-bit RGBA, clamping and rounding on the way to
 * bytes, so that a byte survives the trip to float and back.
 */
#pragma once

#include <cstdint>

#include "platform/engine/Math.h"

namespace vesko::engine {

// RGBA with 8-bit channels: the unit of block pixel access.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color32&, const Color32&) = default;
};
static_assert(sizeof(Color32) == 4, "block copies treat Color32 as the RGBA32 byte layout");

inline uint8_t ChannelToByte(float a_f) {
    if (!(a_f > 0.f)) return 0;  // NaN reads as 0
    if (a_f >= 1.f) return 255;
    // Adding 0.5 rounds to nearest: 0.5 becomes 127.5, then 128. The returns above keep the cast
    // in range.
    return static_cast<uint8_t>(a_f * 255.f + 0.5f);
}

inline float ByteToChannel(uint8_t a_n) { return static_cast<float>(a_n) / 255.f; }

inline Color32 ToColor32(Color a_c) {
    return {ChannelToByte(a_c.r), ChannelToByte(a_c.g), ChannelToByte(a_c.b), ChannelToByte(a_c.a)};
}

inline Color ToColor(Color32 a_c) {
    return {ByteToChannel(a_c.r), ByteToChannel(a_c.g), ByteToChannel(a_c.b), ByteToChannel(a_c.a)};
}

}  // namespace vesko::engine
