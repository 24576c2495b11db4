#pragma once

#include <array>
#include <string>

#include "framework/core/data/HKeyValueData.h"

// The weekly opening hours of a hospital row as the details show them: one line per day 1 (Monday) to 8
// (public holidays), "day | " and the day's times written by one of two writers.
namespace vesko::hospital {

// The grey dash a detail shows for a field with nothing in it.
inline constexpr const char* kGreyDash = "<color=#C9C9C9>-</color>";
// The word of a day that has neither an opening nor a closing time.
inline constexpr const char* kClosedDay = "휴진";

// The day names of day numbers 1 to 8.
extern const std::array<const char*, 8> kDayNames;

// Writes the part after "day | " of one day from its opening and closing values (each "" for no time, else
// four characters).
using HoursWriter = std::string (*)(const std::string& a_strOpen, const std::string& a_strClose);

// "09:00 ~ 18:00", just the one time when the other is missing, or "휴진".
std::string ClockHours(const std::string& a_strOpen, const std::string& a_strClose);
// "오전9시 30분~오후6시", "~" written before a closing time even without an opening one, or "휴진".
std::string MeridiemHours(const std::string& a_strOpen, const std::string& a_strClose);
// One value as "오전" / "오후" + hour + "시" and " " + minute + "분" when the minute is not 0; an hour or
// minute that is not a number reads 0.
std::string MeridiemTime(const std::string& a_strTime);

// The eight lines joined by "\n", or the grey dash when every day reads "휴진".
std::string HoursText(const HKeyValueDataNode& a_row, HoursWriter a_writer);

}  // namespace vesko::hospital
