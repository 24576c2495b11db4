// The health questionnaire over a guest's seeded record in a run of the phone edition, in Korean and in
// English: its frame probed at the stored answer of question 1; then the program itself opens the
// questionnaire on the same folder and writes its capture, which shows the same answer. With
// VESKO_ROAD_CAPTURE_DIR set, the captures are copied there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/vaccine/ViewVaccineInputDisease.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::PhoneProcess;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr engine::Color kChosenBlue{0x2C / 255.f, 0x69 / 255.f, 0xDF / 255.f, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};

// A place as fractions of the screen from the lower-left corner.
struct Probe {
    double x = 0, y = 0;
};

void ExpectColor(const engine::Texture2D& a_frame, Probe a_probe, engine::Color a_color,
                 const char* a_szWhat) {
    const engine::Color c = a_frame.GetPixel(static_cast<int>(a_probe.x * a_frame.width()),
                                             static_cast<int>(a_probe.y * a_frame.height()));
    const float diff =
        std::max({std::fabs(c.r - a_color.r), std::fabs(c.g - a_color.g), std::fabs(c.b - a_color.b)});
    EXPECT_LT(diff, 0.1f) << a_szWhat << " at " << a_probe.x << ", " << a_probe.y << " is " << c.r << " "
                          << c.g << " " << c.b;
}

struct Seeded {
    Probe yes;  // question 1's chosen "yes"
    Probe no;   // and its "no"
    std::string title;
};

// Signs a local guest in on the folder in the language, gives it person 1 with a stored questionnaire,
// opens the questionnaire and probes question 1's choices.
Seeded SeedAndProbe(const fs::path& a_folder, int a_nLanguage) {
    PhoneProcess run(a_folder);
    Seeded seeded;
    EXPECT_TRUE(test::StartLocalGuest(run));
    Language::SetLANGUAGE_TYPE(a_nLanguage);

    const std::string now = HString::ToDateTimeToA(HTime::Now());
    test::StoreAndSelectPersonOne(
        {test::kAdultPersonOne},
        {R"({"_id":"-7","baby_id":"1","type":"103","date":")" + now + R"(","last_update_de":")" + now +
         R"(","data_1":"1=1,2=1,2-1=pollen,3=0,4=0,5=0,6=0,7=0,8=1","data_2":"3=1:1`2,15=1:dry skin"})"});

    Navigation::current()->PushView("ViewVaccineInputDisease");
    EXPECT_TRUE(run.StepUntil([] { return ViewVaccineInputDisease::current() != nullptr; }));
    run.StepFrames(10);
    ViewVaccineInputDisease* view = ViewVaccineInputDisease::current();
    if (!view || !view->Group(1)) {
        ADD_FAILURE() << "the questionnaire did not open";
        return seeded;
    }
    EXPECT_EQ(view->Group(1)->SelectedIndex(), 1);
    if (engine::Text* title = view->Texts["TextTitle"]) seeded.title = title->text();
    std::vector<ToggleButton*> choices;
    for (ToggleButton* b : view->Group(1)->object().GetComponentsInChildren<ToggleButton>(false))
        choices.push_back(b);
    if (choices.size() != 2) {
        ADD_FAILURE() << "question 1 has " << choices.size() << " choices";
        return seeded;
    }
    const int width = run.engine().screen().width, height = run.engine().screen().height;
    const auto inside = [&](ToggleButton* a_choice) {
        engine::Vec3 corners[4];
        engine::RectTransform::Of(a_choice->object())->GetWorldCorners(corners);
        // Near the left edge, clear of the label's letters.
        return Probe{(corners[0].x + 0.08 * (corners[2].x - corners[0].x)) / width,
                     (corners[0].y + corners[2].y) / 2 / height};
    };
    seeded.no = inside(choices[0]);
    seeded.yes = inside(choices[1]);
    auto frame = engine::Texture2D::Create(width, height);
    EXPECT_TRUE(frame && engine::ReadPixels(0, 0, width, height, *frame, 0, 0));
    if (frame) {
        ExpectColor(*frame, seeded.yes, kChosenBlue, "the screen's yes");
        ExpectColor(*frame, seeded.no, kWhite, "the screen's no");
    }
    return seeded;
}

TEST(InputDiseaseCaptureTest, TheProgramCapturesTheQuestionnaireWithItsStoredAnswersInBothLanguages) {
    struct Case {
        int language;
        const char* name;
        const char* title;
    };
    for (const Case& c :
         {Case{0, "ko", "접종 전 건강 문진"}, Case{1, "en", "Health check before vaccination"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path data = dir.Path() / "data";
        fs::create_directories(data);
        const Seeded seeded = SeedAndProbe(data, c.language);
        EXPECT_EQ(seeded.title, c.title);

        const fs::path png = dir.Path() / "ViewVaccineInputDisease.png";
        const auto frame =
            test::CaptureProgram(
                {.data = data, .open = "ViewVaccineInputDisease", .png = png, .err = dir.Path() / "err.txt"})
                .frame;
        ASSERT_TRUE(frame);
        ExpectColor(*frame, seeded.yes, kChosenBlue, "the capture's yes");
        ExpectColor(*frame, seeded.no, kWhite, "the capture's no");
        test::KeepCapture(png, std::string("ViewVaccineInputDisease_") + c.name + ".png");
    }
}

}  // namespace
