/*
 * Writes a time of day in twelve-hour form, taking the half of the day from the string table and
 * the layout from the text language.
 */
#include "framework/core/text/ClockText.h"

#include <cstdio>

#include "framework/core/text/Language.h"

namespace vesko {

std::string ClockText::Half(int a_nHour) {
    const bool pm = a_nHour >= 12;
    // An empty text counts as a missing key and leads to the built-in words below.
    std::string text = Language::GetString(pm ? "time_pm" : "time_am");
    if (!text.empty()) return text;
    // A table without the keys still speaks the text language.
    if (Language::LANGUAGE_PREFIX() == "ko") return pm ? "오후" : "오전";
    return pm ? "PM" : "AM";
}

std::string ClockText::Time(const DateTime& a_dt) {
    return Time(a_dt, Half(a_dt.Hour()), Language::LANGUAGE_PREFIX() == "ko");
}

std::string ClockText::Time(const DateTime& a_dt, const std::string& a_strHalf, bool a_bKorean) {
    // Hours 0 and 12 both read 12, and 13 reads 1: 00:05 in the English order is "12:05 AM".
    const int hour = a_dt.Hour() % 12 == 0 ? 12 : a_dt.Hour() % 12;
    char buf[16];
    if (a_bKorean) {
        std::snprintf(buf, sizeof buf, " %02d:%02d", hour, a_dt.Minute());
        return a_strHalf + buf;
    }
    std::snprintf(buf, sizeof buf, "%d:%02d ", hour, a_dt.Minute());
    return buf + a_strHalf;
}

}  // namespace vesko
