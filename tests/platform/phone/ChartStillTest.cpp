/*
 * Checks that an opaque sprite is reduced to fewer pixels while its nominal width, height and
 * pivot stay as they were, and that a still it refuses gives a null handle. A synthetic two-colour
 * still goes in, and the result is judged by its size, its fields and its outer columns.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/phone/chart/ChartStill.h"

using vesko::engine::PixelData;
using vesko::engine::Sprite;
using vesko::phone::ReducedChartStill;

namespace {

// An 8 x 8 still, its left half red and its right half blue, opaque but for the pixel given (-1: none).
Sprite Still(int a_nClearPixel) {
    auto pixels = std::make_shared<PixelData>();
    pixels->width = pixels->height = 8;
    pixels->rgba.resize(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        const bool left = i % 8 < 4;
        uint8_t* p = &pixels->rgba[static_cast<size_t>(i) * 4];
        p[0] = left ? 220 : 30;
        p[1] = left ? 30 : 60;
        p[2] = left ? 30 : 220;
        // Still(9) clears row 1, column 1, a single pixel inside the red half; -1 matches no index
        // and leaves all 64 opaque.
        p[3] = i == a_nClearPixel ? 0 : 255;
    }
    Sprite still;
    still.name = "still";
    still.width = 16;
    still.height = 16;
    still.pivot = {0.25f, 0.75f};
    still.pixels = std::move(pixels);
    return still;
}

// Resampling may round a colour channel by up to 2, but alpha has to stay exactly 255.
bool Near(const uint8_t* a_p, int a_r, int a_g, int a_b) {
    return std::abs(a_p[0] - a_r) <= 2 && std::abs(a_p[1] - a_g) <= 2 && std::abs(a_p[2] - a_b) <= 2 &&
           a_p[3] == 255;
}

}  // namespace

TEST(ChartStillTest, AnOpaqueStillIsReducedToItsSizeKeepingItsNominalSizeAndNothingElseIs) {
    const Sprite still = Still(-1);
    const vesko::engine::SpriteHandle reduced = ReducedChartStill(still, 4, 4);
    ASSERT_NE(reduced, nullptr);
    ASSERT_NE(reduced->pixels, nullptr);
    EXPECT_EQ(reduced->pixels->width, 4);
    EXPECT_EQ(reduced->pixels->height, 4);
    EXPECT_EQ(reduced->width, 16);
    EXPECT_EQ(reduced->height, 16);
    EXPECT_EQ(reduced->pivot.x, 0.25f);
    EXPECT_EQ(reduced->pivot.y, 0.75f);
    EXPECT_NE(reduced->pixels, still.pixels);
    // Halving 8 columns to 4 sets column 0 over source columns 0 and 1, both red, and column 3
    // over 6 and 7, both blue, away from the border where the colours could mix.
    for (int y = 0; y < 4; ++y) {
        EXPECT_TRUE(Near(&reduced->pixels->rgba[static_cast<size_t>(y * 4) * 4], 220, 30, 30)) << "row " << y;
        EXPECT_TRUE(Near(&reduced->pixels->rgba[static_cast<size_t>(y * 4 + 3) * 4], 30, 60, 220))
            << "row " << y;
    }

    struct Case {
        const char* what;
        Sprite still;
        int width, height;
    };
    Sprite bare = still;
    bare.pixels = nullptr;
    const Case none[] = {
        {"a pixel that is not opaque", Still(9), 4, 4},
        {"no pixels", bare, 4, 4},
        {"no width", still, 0, 4},
        {"no height", still, 4, 0},
    };
    for (const Case& c : none) EXPECT_EQ(ReducedChartStill(c.still, c.width, c.height), nullptr) << c.what;
}
