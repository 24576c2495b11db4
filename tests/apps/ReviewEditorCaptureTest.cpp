// The review editor in a run of the phone program over a guest's folder with a dose of the selected
// person: the program opens the editor by name and writes its capture, offline: the dose block above an
// empty form. With VESKO_ROAD_CAPTURE_DIR set, the capture is copied there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/vaccine/review/ViewVaccineInputReview.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Text.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
namespace fs = std::filesystem;

namespace {

constexpr engine::Color kDoneBlue{0x2C / 255.f, 0x69 / 255.f, 0xDF / 255.f, 1};

bool Near(engine::Color a_got, engine::Color a_want) {
    return std::max({std::fabs(a_got.r - a_want.r), std::fabs(a_got.g - a_want.g),
                     std::fabs(a_got.b - a_want.b)}) < 0.1f;
}

// A guest on the folder with person 1 and a dose of person 1; the editor opened in-process shows it.
std::string Seed(const fs::path& a_folder) {
    test::PhoneProcess run(a_folder);
    EXPECT_TRUE(test::StartLocalGuest(run));
    const std::string now = HString::ToDateTimeToA(HTime::Now());
    test::StoreAndSelectPersonOne(
        {test::kAdultPersonOne},
        {R"({"_id":"-7","baby_id":"1","type":"104","date":"2021-08-01 10:00:00",)"
         R"("last_update_de":")" +
         now + R"(","data_1":"2021-08-01","data_2":"1","data_3":"1","data_4":"1"})"});
    Navigation::current()->PushView("ViewVaccineInputReview");
    EXPECT_TRUE(run.StepUntil([] { return ViewVaccineInputReview::current() != nullptr; }));
    run.StepFrames(5);
    ViewVaccineInputReview* view = ViewVaccineInputReview::current();
    return view && view->Texts["TextDate"] ? view->Texts["TextDate"]->text() : "<no editor>";
}

TEST(ReviewEditorCaptureTest, TheProgramOpensTheEditorOnTheSeededDose) {
    test::TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    EXPECT_EQ(Seed(data), "2021-08-01");

    const fs::path png = dir.Path() / "ViewVaccineInputReview.png";
    const auto frame =
        test::CaptureProgram(
            {.data = data, .open = "ViewVaccineInputReview", .png = png, .err = dir.Path() / "err.txt"})
            .frame;
    ASSERT_TRUE(frame);
    // Done spans the bottom of the editor (rows counted from the bottom); without a dose the main screen
    // would show with the alert.
    const engine::Color done = frame->GetPixel(frame->width() / 2, frame->height() * 8 / 100);
    EXPECT_TRUE(Near(done, kDoneBlue)) << done.r << " " << done.g << " " << done.b;
    test::KeepCapture(png, png.filename());
}

}  // namespace
