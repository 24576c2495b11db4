#pragma once

namespace vesko {

// The size in pixels every screen and popup template is designed for (portrait); the canvas scalers of the
// templates use it as their reference resolution.
struct DesignScreen {
    static constexpr float fOriginScreenWidth = 1080.f;
    static constexpr float fOriginScreenHeight = 1920.f;
    static constexpr bool IsPortrait() { return fOriginScreenWidth < fOriginScreenHeight; }
};

}  // namespace vesko
