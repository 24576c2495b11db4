#pragma once

#include <compare>
#include <cstdint>

namespace vesko {

// A local calendar date and time to the millisecond, without a time zone: the form in which date-times travel
// through the application ("yyyy-MM-dd HH:mm:ss" as text).
class DateTime {
public:
    // The minimum date-time: year 1, January 1, midnight.
    constexpr DateTime() = default;
    constexpr DateTime(int a_nYear, int a_nMonth, int a_nDay, int a_nHour = 0, int a_nMinute = 0,
                       int a_nSecond = 0, int a_nMillisecond = 0)
        : m_nYear(a_nYear),
          m_nMonth(a_nMonth),
          m_nDay(a_nDay),
          m_nHour(a_nHour),
          m_nMinute(a_nMinute),
          m_nSecond(a_nSecond),
          m_nMillisecond(a_nMillisecond) {}

    static constexpr DateTime MinValue() { return DateTime(); }
    static constexpr DateTime MaxValue() { return DateTime(9999, 12, 31, 23, 59, 59, 999); }

    int Year() const { return m_nYear; }
    int Month() const { return m_nMonth; }
    int Day() const { return m_nDay; }
    int Hour() const { return m_nHour; }
    int Minute() const { return m_nMinute; }
    int Second() const { return m_nSecond; }
    int Millisecond() const { return m_nMillisecond; }

    // Whether every field lies in its calendar range (years 1 to 9999).
    bool IsValid() const;

    // Milliseconds since 1970-01-01 00:00:00 on the same local clock (no time zone involved).
    std::int64_t ToLocalMilliseconds() const;
    // Clamped to MinValue and MaxValue.
    static DateTime FromLocalMilliseconds(std::int64_t a_nMilliseconds);

    DateTime AddMilliseconds(std::int64_t a_nMilliseconds) const;
    DateTime AddSeconds(double a_dSeconds) const;
    DateTime AddMinutes(double a_dMinutes) const { return AddSeconds(a_dMinutes * 60.0); }
    DateTime AddHours(double a_dHours) const { return AddSeconds(a_dHours * 3600.0); }
    DateTime AddDays(double a_dDays) const { return AddSeconds(a_dDays * 86400.0); }

    // Field order is chronological order.
    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    int m_nYear = 1;
    int m_nMonth = 1;
    int m_nDay = 1;
    int m_nHour = 0;
    int m_nMinute = 0;
    int m_nSecond = 0;
    int m_nMillisecond = 0;
};

}  // namespace vesko
