#pragma once

#include <cstdint>

#include "platform/engine/Math.h"

namespace vesko::engine {

// Colour arithmetic for tints and fades (Color itself lives in Math.h).
inline Color operator*(Color a_x, Color a_y) {
    return {a_x.r * a_y.r, a_x.g * a_y.g, a_x.b * a_y.b, a_x.a * a_y.a};
}
inline Color operator*(Color a_x, float a_s) { return {a_x.r * a_s, a_x.g * a_s, a_x.b * a_s, a_x.a * a_s}; }

// An axis-aligned rectangle: x, y is the lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
    Vec2 size() const { return {width, height}; }
    bool Contains(Vec2 a_p) const {
        return a_p.x >= x && a_p.x <= x + width && a_p.y >= y && a_p.y <= y + height;
    }
};

// Nine positions, row by row from the upper left; the codes are the ones templates store.
enum class TextAnchor : int {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// 0 left/top, 0.5 centre, 1 right/bottom along the axis (0 horizontal, 1 vertical).
inline float AnchorFraction(TextAnchor a_anchor, int a_axis) {
    const int code = static_cast<int>(a_anchor);
    return (a_axis == 0 ? code % 3 : code / 3) * 0.5f;
}

inline float Lerp(float a_a, float a_b, float a_t) { return a_a + (a_b - a_a) * a_t; }
inline float Clamp01(float a_v) { return a_v < 0 ? 0 : (a_v > 1 ? 1 : a_v); }
inline float Axis(Vec2 a_v, int a_axis) { return a_axis == 0 ? a_v.x : a_v.y; }
inline void SetAxis(Vec2& a_v, int a_axis, float a_value) { (a_axis == 0 ? a_v.x : a_v.y) = a_value; }

}  // namespace vesko::engine
