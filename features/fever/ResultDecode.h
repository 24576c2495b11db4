#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/HKeyValueData.h"

namespace vesko {

// The decoding of an assessment result code ("_"-joined fields) into what the result screen shows: the
// level with its icon and colour indices and the four advice messages, every text taken from the table by
// keys built from the fields. Pure: the screen gathers the inputs and only binds the answer.
struct ResultDecode {
    struct Input {
        std::string code;
        int pos = 0;           // the record's measuring position: 0 ear, 1 armpit
        int unit = 0;          // the user's temperature unit: 0 Celsius, 1 Fahrenheit
        std::string unitName;  // the user's unit name for "[unit]"
        double ageYears = 0;   // the child's age in years of 365 days
        int ageDays = 0;       // days since the birthday
        float weight = 0;      // kg
        HKeyValueData
            readings2h;  // readings of every position in the 2 hours before the result, newest first
        HKeyValueDataNode::Ptr dose4h;  // the newest reducer dose in the 4 hours before the result
        bool doseInLast4h = false;      // a reducer dose in the 4 hours before now
        // The text of a key, "" when it is missing.
        std::function<std::string(std::string_view)> text;
        // A volume in millilitres as a dose text with its unit.
        std::function<std::string(float)> doseText;
    };

    struct Level {
        const char* key;
        int icon;
        int colour;
    };

    bool valid = false;  // at least 9 fields
    std::vector<std::string> fields;
    Level level{"fever_lv_1", 1, 1};
    std::string posText;
    std::string tempLine;
    std::array<std::string, 4> messages;
    std::string reducerInfo;
    std::string massageInfo;
    bool showWater = false;

    static ResultDecode Decode(const Input& a_input);
    // The level of field 0; a field that is no integer reads as 0.
    static Level LevelOf(std::string_view a_strField);
    static std::vector<std::string> Split(std::string_view a_strCode, char a_cSep);

    // The fluid advice for the child's weight, the 12-hour mean in Celsius at the position and the answers
    // (appetite 0..4, meal 0..2): the "need_water" text with the extra amount, and "more_water" after it
    // when the extra exceeds 30 % of the basic need.
    static std::string WaterAdvice(float a_fWeight, float a_fMeanC, int a_nPos, int a_nAppetite, int a_nMeal,
                                   const std::function<std::string(std::string_view)>& a_text,
                                   const std::function<std::string(float)>& a_doseText);
};

}  // namespace vesko
