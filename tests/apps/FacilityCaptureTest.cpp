// The built phone program draws the facility finders and maps when a screen is opened by name on a local
// guest's folder, offline: the finders with their title bar and an empty list, the maps with their title bar
// over the map view. The pictures are kept under the build's captures folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/media/Texture2D.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
namespace fs = std::filesystem;

namespace {

float Brightness(const engine::Texture2D& a_frame, double a_x, double a_yFromTop) {
    const engine::Color c = a_frame.GetPixel(static_cast<int>(a_x * a_frame.width()),
                                             static_cast<int>((1 - a_yFromTop) * a_frame.height()));
    return (c.r + c.g + c.b) / 3;
}

TEST(FacilityCaptureTest, TheProgramDrawsEachFinderAndMapOpenedByNameOffline) {
    test::TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    ASSERT_TRUE(test::SeedLocalGuest(data));
    struct Case {
        const char* screen;
        bool map;
        // A point of the list below the tool rows (finders) or of the map (maps), from the top.
        double bodyY;
    };
    const Case cases[] = {
        {"ViewHospitalFind", false, 0.6},     {"ViewMaskFind", false, 0.6},
        {"ViewRespHospitalFind", false, 0.6}, {"ViewPharmacyFind", false, 0.6},
        {"ViewHospitalMap", true, 0.9},       {"ViewRespHospitalMap", true, 0.9},
        {"ViewPharmacyMap", true, 0.9},
    };
    const fs::path keep = fs::path(VESKO_BUILD_DIR) / "captures";
    fs::create_directories(keep);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const fs::path png = dir.Path() / (std::string(c.screen) + ".png");
        test::CaptureRun run{.data = data, .open = c.screen, .png = png, .err = dir.Path() / "err.txt"};
        if (c.map) run.extra = {"--location", "37.53,126.96"};
        const auto frame = test::CaptureProgram(run).frame;
        ASSERT_TRUE(frame);
        // The screen is on top and nothing dims it: the white title bar and a light body.
        EXPECT_GT(Brightness(*frame, 0.5, 0.01), 0.9f) << "the title bar";
        EXPECT_GT(Brightness(*frame, 0.1, c.bodyY), 0.85f) << "the body, undimmed";
        fs::copy_file(png, keep / png.filename(), fs::copy_options::overwrite_existing);
    }
}

}  // namespace
