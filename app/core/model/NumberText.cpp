#include "app/core/model/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vesko {

namespace {

int ClampDecimals(int a_nDecimals) { return std::clamp(a_nDecimals, 0, NumberText::MAX_DECIMALS); }

const char* NonFiniteText(double a_dValue) {
    if (std::isnan(a_dValue)) return "NaN";
    return a_dValue < 0 ? "-Infinity" : "Infinity";
}

// The unsigned digits of a whole number written with a decimal point before its last a_nDecimals digits.
std::string PlaceDecimalPoint(std::string a_strDigits, int a_nDecimals) {
    const size_t decimals = static_cast<size_t>(a_nDecimals);
    if (a_strDigits.size() < decimals + 1) a_strDigits.insert(0, decimals + 1 - a_strDigits.size(), '0');
    if (decimals > 0) a_strDigits.insert(a_strDigits.size() - decimals, 1, '.');
    return a_strDigits;
}

bool AllZeros(const std::string& a_strDigits) {
    return std::all_of(a_strDigits.begin(), a_strDigits.end(), [](char c) { return c == '0'; });
}

std::string Signed(bool a_bNegative, std::string a_strDigits, int a_nDecimals) {
    const bool negative = a_bNegative && !AllZeros(a_strDigits);
    return (negative ? "-" : "") + PlaceDecimalPoint(std::move(a_strDigits), a_nDecimals);
}

}  // namespace

std::string NumberText::Fixed(float a_fValue, int a_nDecimals) {
    const int decimals = ClampDecimals(a_nDecimals);
    if (!std::isfinite(a_fValue)) return NonFiniteText(a_fValue);
    const bool negative = std::signbit(a_fValue);
    if (a_fValue == 0) return Signed(false, "0", decimals);

    // Every single has a finite decimal expansion of at most about 112 significant digits; printing 160 of
    // them gives it exactly, so no digit below has been rounded by the library.
    std::array<char, 200> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.160e", std::fabs(static_cast<double>(a_fValue)));
    const std::string text(buffer.data());
    std::string digits;
    size_t pos = 0;
    for (; pos < text.size() && text[pos] != 'e'; ++pos)
        if (text[pos] != '.') digits += text[pos];
    int exponent = std::atoi(text.c_str() + pos + 1);  // of the first digit

    // Step 1: 7 significant digits, halves away from zero.
    int64_t mantissa = std::stoll(digits.substr(0, 7));
    if (digits[7] >= '5') ++mantissa;
    if (mantissa == 10'000'000) {
        mantissa = 1'000'000;
        ++exponent;
    }
    // The value is now mantissa x 10^(exponent - 6); step 2 keeps a_nDecimals decimals of it.
    const int shift = exponent - 6 + decimals;
    std::string whole;
    if (shift >= 0) {
        whole = std::to_string(mantissa) + std::string(static_cast<size_t>(shift), '0');
    } else if (-shift > 7) {
        whole = "0";  // even the leading digit lies below the first dropped place
    } else {
        int64_t scale = 1;
        for (int i = 0; i < -shift; ++i) scale *= 10;
        int64_t kept = mantissa / scale;
        if ((mantissa % scale) * 2 >= scale) ++kept;
        whole = std::to_string(kept);
    }
    return Signed(negative, whole, decimals);
}

double NumberText::RoundHalfEven(float a_fValue, int a_nDecimals) {
    const int decimals = ClampDecimals(a_nDecimals);
    if (!std::isfinite(a_fValue)) return a_fValue;
    // A single has 24 significant bits, so its product with 10^6 or less is exact in a double and the
    // rounding below sees the true half.
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(static_cast<double>(a_fValue) * scale) / scale;
}

std::string NumberText::FixedHalfEven(float a_fValue, int a_nDecimals) {
    const int decimals = ClampDecimals(a_nDecimals);
    if (!std::isfinite(a_fValue)) return NonFiniteText(a_fValue);
    const double scaled = std::nearbyint(static_cast<double>(a_fValue) * std::pow(10.0, decimals));
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.0f",
                  std::fabs(scaled));  // a whole number, printed exactly
    return Signed(std::signbit(scaled), buffer.data(), decimals);
}

std::string NumberText::General(float a_fValue) {
    if (!std::isfinite(a_fValue)) return NonFiniteText(a_fValue);
    if (a_fValue == 0) return "0";
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.7G", static_cast<double>(a_fValue));
    // %G drops trailing zeros and the point itself; it writes "1E+07" where the exponent form is used.
    return buffer.data();
}

}  // namespace vesko
