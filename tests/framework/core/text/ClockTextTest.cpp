/*
 * Checks that ClockText writes a time in the form of the current text language, using the packaged
 * resources and not a fixture. The resources and hooks must be in place before Config::Init(), and
 * the language is reset before each type is set, so that the second round does not reuse the first
 * one's tables.
 */
#include <gtest/gtest.h>

#include "framework/core/text/ClockText.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Platform.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;

namespace {

// The packaged tables: a Korean screen reads "오후" where an English one reads "PM", whichever screen or
// wheel writes the time.
TEST(ClockTextTest, TheHalfOfTheDayComesFromThePackagedTablesOfTheTextLanguage) {
    test::ScopedAppHooks hooks;
    test::ScopedFixtureTexts texts{test::TestEngine::SourceFolder() / "resources"};
    Config::Init();
    struct Case {
        DateTime at;
        const char* korean;
        const char* english;
    };
    // Hour 0 and hour 12 both read as 12, in different halves of the day. Korean pads the hour to
    // two digits ("09:05") and English does not ("9:05").
    const Case cases[] = {
        {DateTime(2026, 12, 18, 0, 30), "오전 12:30", "12:30 AM"},
        {DateTime(2026, 12, 18, 9, 5), "오전 09:05", "9:05 AM"},
        {DateTime(2026, 12, 18, 12, 0), "오후 12:00", "12:00 PM"},
        {DateTime(2026, 12, 18, 14, 51), "오후 02:51", "2:51 PM"},
        {DateTime(2026, 12, 18, 23, 59), "오후 11:59", "11:59 PM"},
    };
    for (int type : {0, 1}) {
        Language::ResetForTests();
        Language::SetLANGUAGE_TYPE(type);
        for (const Case& c : cases) EXPECT_EQ(ClockText::Time(c.at), type == 0 ? c.korean : c.english);
        EXPECT_EQ(ClockText::Half(11), type == 0 ? "오전" : "AM");
        EXPECT_EQ(ClockText::Half(12), type == 0 ? "오후" : "PM");
    }
    // Language and Platform hold static state that would otherwise reach the next test.
    Language::ResetForTests();
    engine::Platform::ResetOverrides();
}

}  // namespace
