#pragma once

#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"

namespace vesko {

// One view or click of a house ad, as the ad event queue keeps it.
struct AdEvent {
    enum class Type { VIEW = 0, CLICK = 1 };

    // Members "ad_id", "type", "user_sn", "gender", "age_of_moon", "date", every value a text. Without a
    // child the gender is 0 and the age 1; the age counts 30-day months from 1.
    static HKeyValueData Build(int a_nAdID, Type a_type, int a_nUserNo, HKeyValueDataNode* a_child,
                               const DateTime& a_now);
    static int AgeOfMoon(const std::string& a_strBirthday, const DateTime& a_now);
};

}  // namespace vesko
