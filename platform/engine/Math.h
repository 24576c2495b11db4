/*
 * Plain value types for positions, colours, padding and 2-D transforms. Affine2 does the real
 * work: FromTRS builds the map from an object's local values, operator* chains maps from child to
 * parent, and Inverse leads back from the outer space to the inner one. The comparisons are exact,
 * without a tolerance.
 */
#pragma once

#include <cmath>

namespace vesko::engine {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// RGBA, each channel 0..1.
struct Color {
    // The default is fully transparent, unlike Black().
    float r = 0, g = 0, b = 0, a = 0;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    friend bool operator==(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
};

// Padding inside a rectangle, in pixels.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    friend bool operator==(RectOffset a, RectOffset b) {
        return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
    }
};

// 2-D affine map (rotation about z, scale, translation); z is carried additively.
struct Affine2 {
    // The columns (a, b) and (c, d) are the images of the x and y axes; the defaults give the
    // identity.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;

    // Scales first, then rotates, then moves; the z scale is unused. With 90 degrees, scale (2, 1)
    // and position (5, 0), the point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
    static Affine2 FromTRS(Vec3 a_pos, float a_degZ, Vec3 a_scale) {
        const float r = a_degZ * 3.14159265358979f / 180.f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs * a_scale.x, sn * a_scale.x, -sn * a_scale.y, cs * a_scale.y, a_pos.x, a_pos.y, a_pos.z};
    }
    Vec3 Apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
    // The right-hand map is applied first, so a parent goes on the left of its child.
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b,        b * o.a + d * o.b,        a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty, o.tz + tz};
    }
    Affine2 Inverse() const {
        const float det = a * d - b * c;
        // A map flattened by a zero scale has no inverse; the identity is returned instead.
        if (std::fabs(det) < 1e-12f) return {};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The translation is undone in the inverted axes: scale 2 with tx 6 gives ia 0.5 and tx
        // -3, which takes 8 back to 1.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty), -tz};
    }
};

}  // namespace vesko::engine
