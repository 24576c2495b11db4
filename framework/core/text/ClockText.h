#pragma once

#include <string>

#include "framework/core/data/DateTime.h"

namespace vesko {

// The one way a time of day is written on every screen: the hour from 1 to 12, the minutes and the half of
// the day from the string tables ("time_am", "time_pm": "오전"/"오후", "AM"/"PM") in the order of the text
// language: Korean puts the half first and both numbers in two digits ("오후 02:51"), English reads
// "2:51 PM".
class ClockText {
public:
    // The half of the day of an hour from 0 to 23.
    static std::string Half(int a_nHour);
    static std::string Time(const DateTime& a_dt);
    // The same with the half of the day given, in the Korean order (a_bKorean) or the English one.
    static std::string Time(const DateTime& a_dt, const std::string& a_strHalf, bool a_bKorean);
};

}  // namespace vesko
