/*
 * Turns times and numbers into display text without keeping any state, leaving the clock layout to
 * ClockText and the rounding to NumberText.
 */
#include "app/core/model/ScreenText.h"

#include <fmt/format.h>

#include <cmath>

#include "app/core/model/NumberText.h"
#include "framework/core/text/ClockText.h"
#include "framework/core/text/Language.h"

namespace vesko {

// The screens' rule is the string tables' one, which the framework's time wheels share.
std::string ScreenText::AmPmTime(const DateTime& a_dt) { return ClockText::Time(a_dt); }

std::string ScreenText::AmPmTime(const DateTime& a_dt, const std::string& a_strLanguage) {
    const bool pm = a_dt.Hour() >= 12;
    const bool korean = a_strLanguage == "ko";
    return ClockText::Time(a_dt, korean ? (pm ? "오후" : "오전") : (pm ? "PM" : "AM"), korean);
}

std::string ScreenText::Whole(double a_dValue) { return NumberText::Fixed(static_cast<float>(a_dValue), 0); }

std::string ScreenText::General(double a_dValue) {
    // An infinity or NaN gets the same text as in Whole; fmt would write "inf" or "nan".
    if (!std::isfinite(a_dValue)) return NumberText::Fixed(static_cast<float>(a_dValue), 0);
    // Narrowing to float first drops double noise: 0.30000000000000004 gives "0.3".
    return fmt::format("{}", static_cast<float>(a_dValue));
}

std::string ScreenText::PercentLabel(double a_dTotal, double a_dMax) {
    // The share is not capped: 50 of 40 gives "125 / 100 %".
    const double share = a_dMax > 0 ? a_dTotal / a_dMax * 100 : 0;
    return Whole(share) + " / 100 %";
}

}  // namespace vesko
