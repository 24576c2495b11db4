/*
 * Does the pickers' date arithmetic and text conversion in functions that keep no state.
 * ReadStartText is the longest path: it splits off the time, notes which date parts are unknown,
 * fills them with placeholders and parses the rebuilt text.
 */
#include "framework/ui/pickers/DatePickerMath.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/core/data/HString.h"

namespace vesko::date_picker {

namespace {

// Stands in for an unknown year: a leap year on the wheel, so that a known 29 February stays a date.
constexpr const char* kPlaceholderYear = "2000";
// Day 01 exists in every month and month 01 in every year, so it fits whatever parts are known.
constexpr const char* kPlaceholderMonthOrDay = "01";

// 2024 and 2000 are leap years, 1900 is not. Year 0 counts as one too, so DaysInMonth(0, 2) is 29.
bool IsLeapYear(int a_nYear) { return (a_nYear % 4 == 0 && a_nYear % 100 != 0) || a_nYear % 400 == 0; }

// Empty pieces are kept so that an index still names its part: "2019--07" gives "2019", "" and
// "07". An empty text gives one empty piece.
std::vector<std::string> Split(std::string_view a_str, char a_cSeparator) {
    std::vector<std::string> pieces;
    size_t from = 0;
    while (true) {
        const size_t at = a_str.find(a_cSeparator, from);
        pieces.emplace_back(
            a_str.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return pieces;
        from = at + 1;
    }
}

}  // namespace

int DaysInMonth(int a_nYear, int a_nMonth) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The clamp also keeps the table index within 0 to 11.
    const int month = std::clamp(a_nMonth, 1, 12);
    return month == 2 && IsLeapYear(a_nYear) ? 29 : kDays[month - 1];
}

DateTime Combine(const DateTime& a_date, const DateTime& a_time) {
    return DateTime(a_date.Year(), a_date.Month(), a_date.Day(), a_time.Hour(), a_time.Minute(),
                    a_time.Second());
}

std::string TwoDigits(int a_nValue) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", a_nValue);
    return buf;
}

std::string TimeText(const DateTime& a_time) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", a_time.Hour(), a_time.Minute(), a_time.Second());
    return buf;
}

std::string DateText(int a_nYear, int a_nMonth, int a_nDay) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d", a_nYear, a_nMonth, a_nDay);
    return buf;
}

StartText ReadStartText(std::string_view a_strSelDateTime) {
    StartText out;
    const size_t blank = a_strSelDateTime.find(' ');
    const std::string_view datePart = a_strSelDateTime.substr(0, blank);
    // The time keeps its leading blank, so it can be appended to the rebuilt date as it is.
    const std::string_view timePart =
        blank == std::string_view::npos ? std::string_view() : a_strSelDateTime.substr(blank);
    std::vector<std::string> pieces = Split(datePart, '-');
    auto unknown = [&pieces](size_t a_nIndex) {
        return a_nIndex >= pieces.size() || HString::ToAtoi(pieces[a_nIndex]) <= 0;
    };
    // The flags are taken before the placeholders go in, which would make each part look known.
    out.bYearUnknown = unknown(0);
    out.bMonthUnknown = unknown(1);
    out.bDayUnknown = unknown(2);
    if (a_strSelDateTime.empty()) return out;

    // The wheels need a whole date; placeholders keep the known parts of "0-03-07" or "2019-00-00" valid.
    if (out.bYearUnknown && pieces.size() > 1) pieces[0] = kPlaceholderYear;
    // The size checks keep writes inside the vector and add no missing piece: "2019-00" becomes
    // "2019-01", while "0-03-07 10:20:00" becomes "2000-03-07 10:20:00".
    if (out.bMonthUnknown && pieces.size() > 1) pieces[1] = kPlaceholderMonthOrDay;
    if (out.bDayUnknown && pieces.size() > 2) pieces[2] = kPlaceholderMonthOrDay;
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) text += '-';
        text += pieces[i];
    }
    text += timePart;
    out.start = HString::ToAtoDateTime(text);
    return out;
}

}  // namespace vesko::date_picker
