/*
 * Fixes how vaccination texts are read: a "label_id" text into its two parts, a stored id into a
 * name index, and a separated list into integers. Each test runs one table and traces the case's
 * input, so a failure names it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "features/vaccine/VaccinationText.h"

using namespace vesko;

namespace {

// An empty label is accepted, as "_5" shows, but an id that is missing or not wholly an integer
// rejects the text.
TEST(VaccinationTextTest, TheFirstUnderscoreSplitsLabelAndIntegerId) {
    struct Case {
        const char* text;
        std::optional<std::string> label;
        int id;
    };
    const Case cases[] = {
        {"BCG_1", "BCG", 1},
        {"Hepatitis B_20", "Hepatitis B", 20},
        {"_5", "", 5},
        {"name_-1", "name", -1},
        {"Hep_B_2", std::nullopt, 0},  // the label may not hold a "_": "B_2" is no integer
        {"broken", std::nullopt, 0},
        {"trailing_", std::nullopt, 0},
        {"letters_abc", std::nullopt, 0},
        {"mixed_12x", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = VaccinationText::Parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.label.has_value());
        if (!parsed) continue;
        EXPECT_EQ(parsed->label, *c.label);
        EXPECT_EQ(parsed->id, c.id);
    }
}

// 999 stands for index 0 and 888 for 46. Other ids are their own index up to 51; 52 and negative
// ids give none.
TEST(VaccinationTextTest, StoredIdsTurnIntoNameIndexesWithinTheNames) {
    struct Case {
        int id;
        std::optional<int> index;
    };
    const Case cases[] = {{999, 0}, {888, 46}, {0, 0},   {5, 5},   {51, 51},  {46, 46},
                          {52, {}}, {60, {}},  {-1, {}}, {-2, {}}, {1000, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(VaccinationText::NameIndex(c.id), c.index);
    }
}

// A part is taken whole or dropped: "1.5" does not become 1, while the space in "5, 1" does no
// harm.
TEST(VaccinationTextTest, ListsKeepTheirIntegersInOrderAndSkipTheRest) {
    struct Case {
        const char* list;
        char sep;
        std::vector<int> ints;
    };
    const Case cases[] = {
        {"3_7", '_', {3, 7}},  {"7_x_3__-1", '_', {7, 3, -1}}, {"", '_', {}},       {"-1", '_', {-1}},
        {"5, 1", ',', {5, 1}}, {"46,2,5", ',', {46, 2, 5}},    {"1.5_2", '_', {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(VaccinationText::Ints(c.list, c.sep), c.ints);
    }
}

}  // namespace
