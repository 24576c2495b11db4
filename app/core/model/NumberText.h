#pragma once

#include <string>

namespace vesko {

// The one place where the application turns numbers into fixed-point texts and rounds them to decimals, so
// that every screen, stored value and server field writes the same digits for the same number. Decimal
// counts outside 0 to 6 are clamped into that range. Non-finite values write "NaN", "Infinity" or
// "-Infinity"; a result that rounds to zero never carries a minus sign.
class NumberText {
public:
    static constexpr int MAX_DECIMALS = 6;

    // The fixed-point text of a single-precision value the way the stored data and the thermometer readings
    // have always been written: the value is first written with 7 significant digits, then that text is
    // rounded to the decimals, halves away from zero at both steps (38.05f gives "38.1" with 1 decimal,
    // although its binary value lies just below 38.05).
    static std::string Fixed(float a_fValue, int a_nDecimals);

    // The value rounded to the decimals with halves to the even digit; the exact binary value of the single
    // decides what is a half (2.25f to 1 decimal gives 2.2, 2.35f, which lies below 2.35, gives 2.3).
    static double RoundHalfEven(float a_fValue, int a_nDecimals);
    // RoundHalfEven written with exactly that many decimals.
    static std::string FixedHalfEven(float a_fValue, int a_nDecimals);

    // The shortest general form of a single: at most 7 significant digits, no trailing zeros and no decimal
    // point for a whole number (160, 1.28, 2.5); an exponent below 1e-4 and from 1e7 on ("1E+07").
    static std::string General(float a_fValue);
};

}  // namespace vesko
