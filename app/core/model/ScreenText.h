#pragma once

#include <string>

#include "framework/core/data/DateTime.h"

namespace vesko {

// The clock and amount texts that the diary screens show beside their numbers, written one way everywhere.
class ScreenText {
public:
    // The time of day as ClockText writes it in the text language: "오전 09:05" in Korean, "9:05 AM"
    // otherwise.
    static std::string AmPmTime(const DateTime& a_dt);
    // The same for a given language prefix ("ko" or any other).
    static std::string AmPmTime(const DateTime& a_dt, const std::string& a_strLanguage);
    // A whole number, halves away from zero ("{0:F0}").
    static std::string Whole(double a_dValue);
    // The shortest text that reads back as the value: no trailing zeros, no point for a whole value.
    static std::string General(double a_dValue);
    // A share of a maximum as "[part of 100] / 100 %"; "0 / 100 %" for a maximum of 0 or less.
    static std::string PercentLabel(double a_dTotal, double a_dMax);
};

}  // namespace vesko
