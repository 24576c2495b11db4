#pragma once

#include <set>
#include <string>
#include <string_view>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"

// Whether a pharmacy is open at a local moment: the day's opening and closing texts of the row against the
// time "HHmm", the public-holiday hours replacing the weekday's on a listed date.
namespace vesko::pharmacy {

inline constexpr const char* kIconOpen = "map_marker_pharmacy_1.png";
inline constexpr const char* kIconClosed = "map_marker_pharmacy_2.png";
inline constexpr int kHolidayDay = 8;

// The holiday dates "yyyy-MM-dd": the member names of a HOLIDAYS object (none for a missing one).
std::set<std::string> HolidayDates(HKeyValueDataNode* a_holidays);
// The holiday list of the "MAIN" data set.
std::set<std::string> LoadedHolidays();

// The moment as the rule reads it: "HHmm" and the row day (8 on a listed date, else Monday 1 .. Sunday 7).
struct Moment {
    std::string hhmm;
    int day = 1;
};
Moment MomentOf(const DateTime& a_now, const std::set<std::string>& a_holidays);
// Monday 1 .. Sunday 7 of a local date.
int Weekday(const DateTime& a_date);

// "dutyTime" + day + "s" / "c" as the rule reads them: a text of exactly three characters gets a leading "0",
// any other is taken as it is (a missing member is "").
std::string RuleTime(const HKeyValueDataNode& a_row, int a_nDay, char a_cEnd);

// Texts compared ordinally: closed before the opening text or after the closing one, else open. When both
// are four-digit times and the closing text sorts before the opening one the hours run past midnight: open
// from the opening time on and up to the closing time.
bool IsOpenAt(std::string_view a_strOpen, std::string_view a_strClose, std::string_view a_strNow);
bool IsOpen(const HKeyValueDataNode& a_row, const Moment& a_moment);
bool IsOpen(const HKeyValueDataNode& a_row, const DateTime& a_now, const std::set<std::string>& a_holidays);

// The marker icon of the rule's answer.
inline const char* IconFor(bool a_bOpen) { return a_bOpen ? kIconOpen : kIconClosed; }

}  // namespace vesko::pharmacy
