/*
 * Builds the weekly hours text from a row's opening and closing values. HoursText walks the days
 * and hands each pair to the writer it was given, ClockHours or MeridiemHours, which share one
 * test for whether a value is a time. The closed-day word doubles as a signal: a writer must
 * return exactly that word for a day without times, or the all-closed case goes unnoticed.
 */
#include "features/maps/hospital/HospitalHours.h"

#include "features/maps/hospital/HospitalRow.h"
#include "framework/core/data/HString.h"

namespace vesko::hospital {

// Order matters: HoursText reads the name of day n at index n - 1.
const std::array<const char*, 8> kDayNames = {"월요일", "화요일", "수요일", "목요일",
                                              "금요일", "토요일", "일요일", "공휴일"};

namespace {

// A value counts as a time only with more than three characters (OpeningTime gave three its leading "0").
bool HasTime(const std::string& a_strTime) { return a_strTime.size() > 3; }

}  // namespace

std::string ClockHours(const std::string& a_strOpen, const std::string& a_strClose) {
    const bool open = HasTime(a_strOpen);
    const bool close = HasTime(a_strClose);
    if (!open && !close) return kClosedDay;
    std::string text;
    if (open) text += a_strOpen.substr(0, 2) + ":" + a_strOpen.substr(2, 2);
    if (open && close) text += " ~ ";
    if (close) text += a_strClose.substr(0, 2) + ":" + a_strClose.substr(2, 2);
    return text;
}

// Needs at least two characters, since substr throws when it starts past the end; both callers
// check the length first. "1430" gives hour 14, written as 14 - 12 = 2, so "오후2시 30분".
std::string MeridiemTime(const std::string& a_strTime) {
    const int hour = HString::ToAtoi(a_strTime.substr(0, 2), 0);
    const int minute = HString::ToAtoi(a_strTime.substr(2, 2), 0);
    std::string text =
        hour >= 13 ? "오후" + std::to_string(hour - 12) + "시" : "오전" + std::to_string(hour) + "시";
    if (minute != 0) text += " " + std::to_string(minute) + "분";
    return text;
}

std::string MeridiemHours(const std::string& a_strOpen, const std::string& a_strClose) {
    const bool open = HasTime(a_strOpen);
    const bool close = HasTime(a_strClose);
    if (!open && !close) return kClosedDay;
    std::string text;
    if (open) text += MeridiemTime(a_strOpen);
    if (close) text += "~" + MeridiemTime(a_strClose);
    return text;
}

std::string HoursText(const HKeyValueDataNode& a_row, HoursWriter a_writer) {
    std::string text;
    bool anyTime = false;
    for (int day = 1; day <= static_cast<int>(kDayNames.size()); ++day) {
        const std::string hours = a_writer(OpeningTime(a_row, day), ClosingTime(a_row, day));
        if (hours != kClosedDay) anyTime = true;
        if (day > 1) text += "\n";
        text += std::string(kDayNames[static_cast<size_t>(day - 1)]) + " | " + hours;
    }
    // A single day with a time keeps all eight lines, closed days included.
    return anyTime ? text : kGreyDash;
}

}  // namespace vesko::hospital
