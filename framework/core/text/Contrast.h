#pragma once

#include <algorithm>
#include <cmath>

#include "platform/engine/Math.h"

namespace vesko::contrast {

// WCAG 2 relative luminance of a colour's red, green and blue (alpha ignored).
inline double Luminance(engine::Color a_c) {
    const auto channel = [](double a_v) {
        return a_v <= 0.04045 ? a_v / 12.92 : std::pow((a_v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(a_c.r) + 0.7152 * channel(a_c.g) + 0.0722 * channel(a_c.b);
}

// a_top drawn over an opaque a_below, by a_top's alpha.
inline engine::Color Over(engine::Color a_top, engine::Color a_below) {
    const float a = std::clamp(a_top.a, 0.0f, 1.0f);
    return {a_top.r * a + a_below.r * (1 - a), a_top.g * a + a_below.g * (1 - a),
            a_top.b * a + a_below.b * (1 - a), 1};
}

// From 1 (the same) to 21 (black on white); a text over an opaque background.
inline double Ratio(engine::Color a_text, engine::Color a_background) {
    const double x = Luminance(Over(a_text, a_background)), y = Luminance(a_background);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The least ratio a text needs (WCAG AA): 3 for large text (18 pt, or 14 pt bold: 66 and 51 units on the
// 1080-unit wide phone canvas, where 48 dp is 132 units), else 4.5.
inline double Needed(int a_nFontSize, bool a_bBold) {
    return a_nFontSize >= 66 || (a_bBold && a_nFontSize >= 51) ? 3.0 : 4.5;
}

}  // namespace vesko::contrast
