// The program captures the air-quality, fever and mask-stock maps offline over a folder whose first start is
// behind it: the title bar, the plain map without markers and, on the air-quality map, its start toast.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/engine/media/Texture2D.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
namespace fs = std::filesystem;

namespace {

// How many pixels of a row, in the middle of the screen's height band, are near the colour.
int CountNear(const engine::Texture2D& a_frame, float a_fFrom, float a_fTo, engine::Color a_colour) {
    int n = 0;
    for (int y = static_cast<int>(a_fFrom * a_frame.height()); y < static_cast<int>(a_fTo * a_frame.height());
         y += 4)
        for (int x = 0; x < a_frame.width(); x += 4) {
            const engine::Color c = a_frame.GetPixel(x, y);
            if (std::fabs(c.r - a_colour.r) < 0.05f && std::fabs(c.g - a_colour.g) < 0.05f &&
                std::fabs(c.b - a_colour.b) < 0.05f)
                ++n;
        }
    return n;
}

}  // namespace

TEST(MapsCaptureTest, TheProgramCapturesTheMapsOffline) {
    test::TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    ASSERT_TRUE(test::SeedLocalGuest(data));
    const fs::path keep = fs::path(VESKO_BUILD_DIR) / "captures";
    fs::create_directories(keep);
    for (const char* name : {"ViewMapDust", "ViewMapFever", "ViewMaskMap"}) {
        SCOPED_TRACE(name);
        const auto frame = test::CaptureProgram({.data = data,
                                                 .open = name,
                                                 .png = keep / (std::string(name) + ".png"),
                                                 .err = dir.Path() / "err.txt"})
                               .frame;
        ASSERT_TRUE(frame);
        // The white top bar above the map's land colour; no permission popup dims them.
        EXPECT_GT(CountNear(*frame, 0.95f, 0.99f, engine::Color{1, 1, 1, 1}), 200) << "the top bar";
        EXPECT_GT(CountNear(*frame, 0.2f, 0.6f, engine::Color{0xEE / 255.f, 0xEB / 255.f, 0xE0 / 255.f, 1}),
                  1000)
            << "the plain map";
    }
}
