// The two reaction diaries in a run of the phone edition over a guest's folder in English: the seeded run
// finds the English rows (the systemic diary's fifth symptom in the third row, its seventh in a shown fourth
// row; the local diary's first row 102 high) and where they are on screen; then the program itself opens
// each diary on the same folder and its capture shows a toggle at those places. With VESKO_ROAD_CAPTURE_DIR
// set, the captures are copied there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/vaccine/ViewVaccineLocalReaction.h"
#include "features/vaccine/ViewVaccineReaction.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::PhoneProcess;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

// A place as fractions of the screen from the lower-left corner.
struct Probe {
    double x = 0, y = 0;
};

// Near the left edge of the toggle's off face, clear of its label.
Probe LeftOf(PhoneProcess& a_run, const ToggleButton& a_toggle) {
    engine::Vec3 corners[4];
    engine::RectTransform::Of(a_toggle.object())->GetWorldCorners(corners);
    return Probe{(corners[0].x + 0.04 * (corners[2].x - corners[0].x)) / a_run.engine().screen().width,
                 (corners[0].y + corners[2].y) / 2 / a_run.engine().screen().height};
}

// An off toggle is white; the screen behind it is a pale blue-grey.
void ExpectWhite(const engine::Texture2D& a_frame, Probe a_probe, const char* a_szWhat) {
    const engine::Color c = a_frame.GetPixel(static_cast<int>(a_probe.x * a_frame.width()),
                                             static_cast<int>(a_probe.y * a_frame.height()));
    EXPECT_GT(c.r + c.g + c.b, 2.97f)
        << a_szWhat << " at " << a_probe.x << ", " << a_probe.y << " is " << c.r << " " << c.g << " " << c.b;
}

struct Seeded {
    Probe fifth, seventh, localFirstRow;
};

Seeded SeedAndProbe(const fs::path& a_folder) {
    PhoneProcess run(a_folder);
    Seeded seeded;
    EXPECT_TRUE(test::StartLocalGuest(run));
    Language::SetLANGUAGE_TYPE(1);
    test::StoreAndSelectPersonOne(
        {R"({"_id":"1","name":"a","birthday":"2023-01-01 00:00:00","weight":"12","gender":"1","is_delete":"0",)"
         R"("last_update_de":"2026-01-01 00:00:00"})"});

    Navigation::current()->PushView("ViewVaccineReaction");
    EXPECT_TRUE(run.StepUntil([] { return ViewVaccineReaction::current() != nullptr; }));
    run.StepFrames(10);
    if (ViewVaccineReaction* view = ViewVaccineReaction::current()) {
        ToggleButton* fifth = view->ToggleButtons["BtnSelTG1-5"];
        ToggleButton* seventh = view->ToggleButtons["BtnSelTG1-7"];
        EXPECT_EQ(fifth->object().parent(), &view->DicMarks["Line3"]->object());
        EXPECT_EQ(seventh->object().parent(), &view->DicMarks["Line4"]->object());
        EXPECT_TRUE(view->DicMarks["Line4"]->object().activeInHierarchy());
        seeded.fifth = LeftOf(run, *fifth);
        seeded.seventh = LeftOf(run, *seventh);
        Navigation::current()->PopView(Navigation::current()->GetCurView());
        run.StepFrames(5);
    } else {
        ADD_FAILURE() << "the systemic diary did not open";
    }
    Navigation::current()->PushView("ViewVaccineLocalReaction");
    EXPECT_TRUE(run.StepUntil([] { return ViewVaccineLocalReaction::current() != nullptr; }));
    run.StepFrames(10);
    if (ViewVaccineLocalReaction* view = ViewVaccineLocalReaction::current()) {
        const engine::Object& row = view->DicMarks["Line01TG1"]->object();
        EXPECT_EQ(row.GetComponent<engine::LayoutElement>()->preferredHeight(), 102.f);
        seeded.localFirstRow = LeftOf(run, *view->ToggleButtons["BtnSelTG1-1"]);
    } else {
        ADD_FAILURE() << "the local diary did not open";
    }
    return seeded;
}

TEST(ReactionDiaryCaptureTest, TheProgramCapturesBothDiariesWithTheirEnglishRows) {
    TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    const Seeded seeded = SeedAndProbe(data);
    struct Case {
        const char* screen;
        std::vector<std::pair<Probe, const char*>> white;
    };
    for (const Case& c : {Case{"ViewVaccineReaction",
                               {{seeded.fifth, "the fifth symptom in the third row"},
                                {seeded.seventh, "the seventh in the fourth row"}}},
                          Case{"ViewVaccineLocalReaction", {{seeded.localFirstRow, "the first reaction"}}}}) {
        SCOPED_TRACE(c.screen);
        const fs::path png = dir.Path() / (std::string(c.screen) + ".png");
        const auto frame =
            test::CaptureProgram({.data = data, .open = c.screen, .png = png, .err = dir.Path() / "err.txt"})
                .frame;
        ASSERT_TRUE(frame);
        for (const auto& [probe, what] : c.white) ExpectWhite(*frame, probe, what);
        test::KeepCapture(png, png.filename());
    }
}

}  // namespace
