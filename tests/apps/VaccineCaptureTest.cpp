// The COVID-19 screens as the phone program opens them by name (--open) over a guest's seeded folder and
// captures them: the dose record's first-dose layout, the hub's page 2 for an adult and page 1 for a child,
// the precautions and the review board offline. The symptom level opened without a message closes at once,
// so its capture is the main screen. With VESKO_ROAD_CAPTURE_DIR set, the captures are copied there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
namespace fs = std::filesystem;

namespace {

// Signs a local guest in on the folder with one child of that birthday, selected.
void Seed(const fs::path& a_folder, const std::string& a_strBirthday) {
    test::PhoneProcess run(a_folder);
    ASSERT_TRUE(test::StartLocalGuest(run));
    test::StoreAndSelectPersonOne({R"({"_id":"1","name":"Ari","birthday":")" + a_strBirthday +
                                   R"(","weight":"60","gender":"1","is_delete":"0",)"
                                   R"("last_update_de":"2026-01-01 00:00:00"})"});
    run.StepFrames(5);
}

using Shot = test::ProgramCapture;

// The program's capture after 120 frames, with the screen of that name opened ("" for none).
Shot Capture(const fs::path& a_folder, const fs::path& a_dir, const std::string& a_strOpen,
             const std::string& a_strName) {
    const fs::path png = a_dir / (a_strName + ".png");
    test::ProgramCapture shot = test::CaptureProgram(
        {.data = a_folder, .open = a_strOpen, .png = png, .err = a_dir / (a_strName + ".err")});
    test::KeepCapture(png, png.filename());
    return shot;
}

// The share of sampled pixels that differ clearly between two frames of one size.
double Difference(const engine::Texture2D& a_a, const engine::Texture2D& a_b) {
    if (a_a.width() != a_b.width() || a_a.height() != a_b.height()) return 1;
    int differ = 0, sampled = 0;
    for (int y = 0; y < a_a.height(); y += 4)
        for (int x = 0; x < a_a.width(); x += 4) {
            const engine::Color p = a_a.GetPixel(x, y), q = a_b.GetPixel(x, y);
            const float d = std::max({std::fabs(p.r - q.r), std::fabs(p.g - q.g), std::fabs(p.b - q.b)});
            differ += d > 0.1f;
            ++sampled;
        }
    return sampled ? static_cast<double>(differ) / sampled : 1;
}

TEST(VaccineCaptureTest, TheProgramOpensTheCovidScreensByNameAndTheLevelWithoutAMessageLeavesTheMainScreen) {
    test::TempDir dir;
    const fs::path adult = dir.Path() / "adult";
    const fs::path young = dir.Path() / "young";
    fs::create_directories(adult);
    fs::create_directories(young);
    Seed(adult, "1990-03-01 00:00:00");
    Seed(young, "2024-03-01 00:00:00");

    const Shot main = Capture(adult, dir.Path(), "", "ViewMain");
    ASSERT_TRUE(main.frame);
    const Shot level = Capture(adult, dir.Path(), "ViewVaccineInputReview2", "ViewVaccineInputReview2");
    ASSERT_TRUE(level.frame);
    EXPECT_NE(level.err.find("ViewVaccineInputReview2: no child"), std::string::npos) << level.err;
    EXPECT_LT(Difference(*level.frame, *main.frame), 0.01) << "the main screen is what stays";

    const Shot dose = Capture(adult, dir.Path(), "ViewVaccineInputVaccine", "dose");
    const Shot page2 = Capture(adult, dir.Path(), "ViewVaccineGuide", "ViewVaccineGuide_adult");
    const Shot page1 = Capture(young, dir.Path(), "ViewVaccineGuide", "ViewVaccineGuide_child");
    const Shot precaution = Capture(adult, dir.Path(), "ViewVaccinePrecaution", "ViewVaccinePrecaution");
    const Shot board = Capture(adult, dir.Path(), "ViewVaccineReview", "ViewVaccineReview");
    for (const Shot* shot : {&dose, &page2, &page1, &precaution, &board}) {
        ASSERT_TRUE(shot->frame);
        EXPECT_GT(Difference(*shot->frame, *main.frame), 0.08)
            << "a screen of its own covers the main screen";
    }
    EXPECT_GT(Difference(*page2.frame, *page1.frame), 0.05) << "an adult and a child see different pages";
}

}  // namespace
