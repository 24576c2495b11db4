/*
 * Checks calendar dates and does arithmetic on them by way of a millisecond count on the local
 * clock. The additions convert to that count, add, and convert back, and the conversion back
 * clamps the result to the years 1 to 9999. No time zone enters, so a day always counts as 86,400
 * seconds.
 */
#include "framework/core/data/DateTime.h"

#include <date/date.h>

#include <cmath>

namespace vesko {

bool DateTime::IsValid() const {
    const date::year_month_day ymd{date::year{m_nYear}, date::month{static_cast<unsigned>(m_nMonth)},
                                   date::day{static_cast<unsigned>(m_nDay)}};
    // ok() knows the month lengths and leap years: February 29 passes in 2024 and fails in 2023.
    return m_nYear >= 1 && m_nYear <= 9999 && m_nMonth >= 1 && m_nMonth <= 12 && m_nDay >= 1 && ymd.ok() &&
           m_nHour >= 0 && m_nHour <= 23 && m_nMinute >= 0 && m_nMinute <= 59 && m_nSecond >= 0 &&
           m_nSecond <= 59 && m_nMillisecond >= 0 && m_nMillisecond <= 999;
}

std::int64_t DateTime::ToLocalMilliseconds() const {
    const date::year_month_day ymd{date::year{m_nYear}, date::month{static_cast<unsigned>(m_nMonth)},
                                   date::day{static_cast<unsigned>(m_nDay)}};
    const std::int64_t days = date::sys_days{ymd}.time_since_epoch().count();
    // The 64-bit day count keeps the product in 64 bits. 1970-01-02 00:00:01.005 gives 86,400,000
    // + 1,000 + 5 = 86,401,005.
    return ((days * 24 + m_nHour) * 60 + m_nMinute) * 60'000 + std::int64_t{m_nSecond} * 1000 +
           m_nMillisecond;
}

DateTime DateTime::FromLocalMilliseconds(std::int64_t a_nMilliseconds) {
    if (a_nMilliseconds <= MinValue().ToLocalMilliseconds()) return MinValue();
    if (a_nMilliseconds >= MaxValue().ToLocalMilliseconds()) return MaxValue();
    const std::chrono::milliseconds time{a_nMilliseconds};
    // Rounding down leaves a time of day that is never negative: -1 ms is day -1 plus 86,399,999
    // ms, so 1969-12-31 23:59:59.999.
    const auto days = date::floor<date::days>(time);
    const date::year_month_day ymd{date::sys_days{days}};
    const date::hh_mm_ss hms{time - days};
    return DateTime(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                    static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hms.hours().count()),
                    static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                    static_cast<int>(hms.subseconds().count()));
}

DateTime DateTime::AddMilliseconds(std::int64_t a_nMilliseconds) const {
    // Beyond about 10,000 years every sum is clamped anyway; the cap keeps the arithmetic from overflowing.
    constexpr std::int64_t kCap = 400'000'000'000'000LL;
    // The whole range spans about 3.16e14 ms, less than the cap, so a capped step still reaches
    // the limit from any valid date.
    if (a_nMilliseconds > kCap) a_nMilliseconds = kCap;
    if (a_nMilliseconds < -kCap) a_nMilliseconds = -kCap;
    return FromLocalMilliseconds(ToLocalMilliseconds() + a_nMilliseconds);
}

DateTime DateTime::AddSeconds(double a_dSeconds) const {
    if (std::isnan(a_dSeconds)) return *this;
    const double ms = std::round(a_dSeconds * 1000.0);
    // The limits are tested as doubles, which also catches infinities, because converting a double
    // that does not fit the integer is undefined.
    if (ms >= 4e14) return AddMilliseconds(400'000'000'000'000LL);
    if (ms <= -4e14) return AddMilliseconds(-400'000'000'000'000LL);
    return AddMilliseconds(static_cast<std::int64_t>(ms));
}

}  // namespace vesko
