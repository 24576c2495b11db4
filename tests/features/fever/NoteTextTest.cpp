/*
 * Checks how note texts are split into label and ID, how times and dates are written, and how a
 * text list is looked up. The splitting needs no set-up; the rest runs on the note fixture, which
 * brings the texts and lists.
 */
#include <gtest/gtest.h>

#include <string>

#include "features/fever/NoteText.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Log.h"
#include "tests/features/fever/NoteFixture.h"

using namespace vesko;

namespace {

TEST(NoteTextTest, ATextSplitsIntoItsLabelAndId) {
    struct Row {
        const char* text;
        const char* label;
        int id;
    };
    // The label ends at the first underscore and the rest must be a whole number, or the ID is 0:
    // "two_1_2" leaves "1_2", which is none.
    const Row rows[] = {
        {"cough_3", "cough", 3},
        {"old ten_10", "old ten", 10},
        {"no id", "no id", 0},
        {"trailing_", "trailing", 0},
        {"word_x", "word", 0},
        {"two_1_2", "two", 0},
        {"", "", 0},
        {"_7", "", 7},
    };
    for (const Row& row : rows) {
        const NoteText::Labelled got = NoteText::Split(row.text);
        EXPECT_EQ(got.label, row.label) << row.text;
        EXPECT_EQ(got.id, row.id) << row.text;
    }
}

class NoteTextFormatTest : public test::NoteFixture {};

TEST_F(NoteTextFormatTest, TheTimeHasTheHalfDayOfTheLanguageAndATwelveHourClock) {
    struct Row {
        int language;
        DateTime at;
        const char* text;
    };
    // Hours 0 and 12 both show as 12, so 0:05 becomes 12:05 in the morning half. Language 0 puts
    // the half-day word first, language 1 last.
    const Row rows[] = {
        {0, DateTime(2026, 12, 18, 0, 5), "오전 12:05"},   {0, DateTime(2026, 12, 18, 12, 0), "오후 12:00"},
        {0, DateTime(2026, 12, 18, 23, 59), "오후 11:59"}, {1, DateTime(2026, 12, 18, 9, 7), "9:07 AM"},
        {1, DateTime(2026, 12, 18, 13, 30), "1:30 PM"},
    };
    for (const Row& row : rows) {
        Language::SetLANGUAGE_TYPE(row.language);
        EXPECT_EQ(NoteText::TimeText(row.at), row.text);
    }
    Language::SetLANGUAGE_TYPE(0);
    EXPECT_EQ(NoteText::DateText(DateTime(2026, 3, 4, 5, 6)), "2026-03-04");
}

TEST_F(NoteTextFormatTest, AMissingArrayIsAnEmptyListAndOneLogLine) {
    EXPECT_EQ(NoteText::ArrayKeys("arrMemoText").size(), 4u);
    // The capture starts after the good lookup, so the count covers the missing list alone.
    engine::LogCapture log;
    EXPECT_TRUE(NoteText::ArrayKeys("arrNoSuchList").empty());
    EXPECT_EQ(log.Count("arrNoSuchList"), 1);
}

}  // namespace
