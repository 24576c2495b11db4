// The program opens the sign-up and password-reset screens over a folder whose permission popup has been
// answered, so each capture shows the screen itself, not dimmed under a popup. With VESKO_ROAD_CAPTURE_DIR
// set the captures are kept there to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/settings/DataManager.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
namespace fs = std::filesystem;

namespace {

TEST(AccountCaptureTest, TheProgramCapturesTheSignUpAndResetScreensUndimmed) {
    test::TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    {
        test::PhoneProcess seed(data);
        DataManager::SetBool("PERMISSION_POPUP", true);
    }
    for (const char* name : {"ViewSignUp", "ViewResetPW"}) {
        SCOPED_TRACE(name);
        const fs::path png = dir.Path() / (std::string(name) + ".png");
        const auto frame =
            test::CaptureProgram(
                {.data = data, .open = name, .png = png, .err = dir.Path() / "err.txt", .frames = 200})
                .frame;
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->width(), 1080);
        // The wide send button along the bottom, left of its text: its full blue, which a dimmed background
        // would darken.
        const engine::Color button = frame->GetPixel(100, 110);  // rows count from the bottom
        EXPECT_GT(button.b, 0.75f) << button.r << " " << button.g << " " << button.b;
        EXPECT_LT(button.r, 0.4f) << button.r << " " << button.g << " " << button.b;
        // The top bar is white above the body's grey.
        const engine::Color bar = frame->GetPixel(540, frame->height() - 20);
        EXPECT_GT(bar.r + bar.g + bar.b, 2.8f);
        test::KeepCapture(png, png.filename());
    }
}

}  // namespace
