/*
 * Checks the texts the time picker gives its wheels, asking the picker directly without building a
 * popup.
 */
#include <gtest/gtest.h>

#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/pickers/MassiveTimePicker.h"
#include "platform/engine/Platform.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;

namespace {

// The time wheel's half-day column speaks the text language, as the time buttons do.
TEST(MassiveTimePickerTextTest, TheHalfDayWheelReadsAsTheTimeButtons) {
    test::ScopedAppHooks hooks;
    test::ScopedFixtureTexts texts{test::TestEngine::SourceFolder() / "resources"};
    Config::Init();
    MassiveTimePicker picker;
    for (int type : {0, 1}) {
        // The language is static state, so it is cleared before each type is set.
        Language::ResetForTests();
        Language::SetLANGUAGE_TYPE(type);
        // Row 0 is the morning half and row 1 the afternoon half.
        EXPECT_EQ(picker.GetText(MassiveTimePicker::kColumnAmPm, 0), type == 0 ? "오전" : "AM");
        EXPECT_EQ(picker.GetText(MassiveTimePicker::kColumnAmPm, 1), type == 0 ? "오후" : "PM");
        // The hour is padded to two digits in both languages.
        EXPECT_EQ(picker.GetText(MassiveTimePicker::kColumnHour, 7), "07");
    }
    // Leaves no chosen language behind for tests that run later in the same process.
    Language::ResetForTests();
    engine::Platform::ResetOverrides();
}

}  // namespace
