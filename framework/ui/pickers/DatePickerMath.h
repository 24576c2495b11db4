#pragma once

#include <string>
#include <string_view>

#include "framework/core/data/DateTime.h"

// The calendar arithmetic and the texts of the date and time pickers.
namespace vesko::date_picker {

// The first year of the year wheel; entry i is year kFirstYear + i.
inline constexpr int kFirstYear = 1901;

// 28 to 31; a month outside 1 to 12 counts as the nearest one.
int DaysInMonth(int a_nYear, int a_nMonth);

// The year, month and day of the date with the hour, minute and second of the time.
DateTime Combine(const DateTime& a_date, const DateTime& a_time);

// "07"; more digits when the value needs them.
std::string TwoDigits(int a_nValue);
// "HH:mm:ss" on the 24-hour clock.
std::string TimeText(const DateTime& a_time);
// The year unpadded, month and day in two digits, a zero standing for an unknown part: "2019-03-07",
// "0-00-15".
std::string DateText(int a_nYear, int a_nMonth, int a_nDay);

// What the text picker reads from its start text ("2019-00-00", "0-03-07 10:20:00"): which parts are
// unknown (a missing piece, or one that is no whole number above 0) and the value its wheels open at, each
// unknown part standing in as a placeholder that keeps the known ones valid.
struct StartText {
    bool bYearUnknown = false;
    bool bMonthUnknown = false;
    bool bDayUnknown = false;
    DateTime start;
};
StartText ReadStartText(std::string_view a_strSelDateTime);

}  // namespace vesko::date_picker
