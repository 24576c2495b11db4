/*
 * Tables of inputs and expected texts pin down how single-precision values become text. Fixed cuts
 * the value to seven significant digits before it rounds to the asked decimals, with halves away
 * from zero. FixedHalfEven and RoundHalfEven judge the exact binary value and send true halves to
 * the even digit, one answering text and the other a double. General picks its own length and may
 * switch to an exponent. Each row's name is streamed into the failure message, so a broken row can
 * be told from the rest of its loop.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "app/core/model/NumberText.h"

using vesko::NumberText;

namespace {

struct TextCase {
    const char* name;
    // A float, so a literal such as 38.05f is already the nearest single, and it is that value
    // which gets rounded.
    float value;
    int decimals;
    const char* text;
};

}  // namespace

// Two roundings in a row: 1.0005f is stored as about 1.00049996, seven digits make it 1.000500,
// and the half then goes up to 1.001. Rounding the stored value directly would give 1.000.
TEST(NumberTextTest, FixedRoundsToSevenDigitsThenHalvesAwayFromZero) {
    const TextCase cases[] = {
        {"binary value below the half, 7 digits make it one", 38.05f, 1, "38.1"},
        {"digit after the place below 5", 40.045f, 1, "40.0"},
        {"exact half goes up", 2.25f, 1, "2.3"},
        {"exact half of a negative goes down", -2.25f, 1, "-2.3"},
        {"two decimals", 0.125f, 2, "0.13"},
        {"three decimals, 1.00049996 reads 1.000500", 1.0005f, 3, "1.001"},
        {"carry through every digit", 9.99995f, 3, "10.000"},
        {"tie at the seventh digit", 12345675.f, 1, "12345680.0"},
        {"digits beyond the seventh become zeros", 123456789.f, 0, "123456800"},
        {"largest single", FLT_MAX, 1, "340282300000000000000000000000000000000.0"},
        {"zero", 0.f, 2, "0.00"},
        {"negative zero", -0.f, 1, "0.0"},
        {"negative value rounding to zero", -0.04f, 1, "0.0"},
        {"tiny value", 1e-10f, 3, "0.000"},
        {"smallest subnormal", std::numeric_limits<float>::denorm_min(), 1, "0.0"},
        {"half below the leading digit", 0.05f, 1, "0.1"},
        {"whole number padded", 36.f, 2, "36.00"},
        {"decimals below 0 clamp to 0", 2.5f, -1, "3"},
        {"decimals above 6 clamp to 6", 1.5f, 9, "1.500000"},
        {"not a number", std::nanf(""), 1, "NaN"},
        {"infinity", INFINITY, 1, "Infinity"},
        {"minus infinity", -INFINITY, 2, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText::Fixed(c.value, c.decimals), c.text) << c.name;
}

// Only a value that is exactly a half in binary is a tie: 2.25 gives 2.2, while 2.35f lies just
// below its half and 2.45f just above. There is no cut to seven digits, so 16777216 keeps all
// eight.
TEST(NumberTextTest, FixedHalfEvenTakesTheEvenDigitOnTrueHalves) {
    const TextCase cases[] = {
        {"half to the even digit below", 2.25f, 1, "2.2"},
        {"half to the even digit above", 2.75f, 1, "2.8"},
        {"binary value below the half", 2.35f, 1, "2.3"},
        {"binary value above the half", 2.45f, 1, "2.5"},
        {"negative half", -2.25f, 1, "-2.2"},
        {"two decimals, half down", 0.125f, 2, "0.12"},
        {"two decimals, half up", 0.375f, 2, "0.38"},
        {"a sixth of a millilitre", 5.f / 30.f, 2, "0.17"},
        {"whole numbers, 2.5", 2.5f, 0, "2"},
        {"whole numbers, 3.5", 3.5f, 0, "4"},
        {"padding", 1.f, 3, "1.000"},
        {"below one", 0.04f, 1, "0.0"},
        {"negative value rounding to zero", -0.04f, 1, "0.0"},
        {"decimals above 6 clamp to 6", 0.5f, 7, "0.500000"},
        {"large value", 16777216.f, 1, "16777216.0"},
        {"not a number", std::nanf(""), 2, "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText::FixedHalfEven(c.value, c.decimals), c.text) << c.name;
}

// The comparison is exact, so the result must be the very double that the decimal literal names.
// For 160.0625 at three decimals the tie 160062.5 goes to the even 160062, hence 160.062.
TEST(NumberTextTest, RoundHalfEvenAnswersTheNearestDouble) {
    struct Case {
        const char* name;
        float value;
        int decimals;
        double rounded;
    };
    const Case cases[] = {
        {"2.5 to whole", 2.5f, 0, 2.0},
        {"-2.5 to whole", -2.5f, 0, -2.0},
        {"3.5 to whole", 3.5f, 0, 4.0},
        {"0.125 to 2", 0.125f, 2, 0.12},
        {"160.0625 to 3", 160.0625f, 3, 160.062},
        {"2.35f lies below the half", 2.35f, 1, 2.3},
        {"decimals below 0 clamp to 0", 7.5f, -3, 8.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::RoundHalfEven(c.value, c.decimals), c.rounded) << c.name;
    // NaN equals nothing, itself included, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(NumberText::RoundHalfEven(std::nanf(""), 1)));
}

// Trailing zeros are dropped, and the exponent form starts below 0.0001 and at 1e7.
TEST(NumberTextTest, GeneralIsTheShortestFormOfSevenDigits) {
    struct Case {
        const char* name;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {"whole milligrams", 160.f, "160"},
        {"tablet count", 1.28f, "1.28"},
        {"half millilitre", 2.5f, "2.5"},
        {"three decimals of a single", 0.333f, "0.333"},
        {"seven digits, rounded", 1234.5678f, "1234.568"},
        {"negative", -2.5f, "-2.5"},
        {"negative zero", -0.f, "0"},
        {"smallest without exponent", 0.0001f, "0.0001"},
        {"exponent below", 0.00001f, "1E-05"},
        {"exponent from ten million", 1e7f, "1E+07"},
        {"not a number", std::nanf(""), "NaN"},
        {"infinity", -INFINITY, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText::General(c.value), c.text) << c.name;
}
