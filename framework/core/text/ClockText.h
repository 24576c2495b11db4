#pragma once

#include <string>

#include "framework/core/data/DateTime.h"

namespace vesko {

// The one way a time of day is written on every screen and wheel: the half of the day from the string
// tables ("time_am", "time_pm": "오전"/"오후", "AM"/"PM"), then the hour from 1 to 12 and the minutes, each
// with two digits: "오후 02:51", "PM 02:51".
class ClockText {
public:
    // The half of the day of an hour from 0 to 23.
    static std::string Half(int a_nHour);
    static std::string Time(const DateTime& a_dt);
};

}  // namespace vesko
