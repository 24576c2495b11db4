#pragma once

#include <optional>
#include <string>

#include "framework/core/data/DateTime.h"

namespace vesko {

// The pure pieces of the temperature entry screen: its stored-settings keys, the date and time texts, the
// vaccination names of a memo, the reading of the bridge's option answers and the entry's group id.
class ViewInputTempText {
public:
    static constexpr const char* LAST_PART_KEY = "LAST_TEMP_PART";
    static constexpr const char* INPUT_MANUALLY_KEY = "INPUT_MANUALLY_ON";
    static constexpr const char* OPTION_CHECKED_KEY = "InputTempOptionChecked";
    static constexpr const char* FEVER_ALARM_DATE_KEY = "LATEST_ALARM_FEVER_DATE_";
    static constexpr const char* VACCINATION_ALARM_DATE_KEY = "LATEST_ALARM_VACCINATION_DATE_";

    // "yyyy-MM-dd (ddd)" with the day's short name from the texts "weekday_short_0" (Sunday) to "_6".
    static std::string DateText(const DateTime& a_dt);
    // "tt hh:mm": the texts "time_am" or "time_pm", and the hour on the 12-hour clock.
    static std::string TimeText(const DateTime& a_dt);
    // The calendar day of a_dt comes after that of a_dtNow.
    static bool IsLaterDay(const DateTime& a_dt, const DateTime& a_dtNow);
    // The display names of the memo's codes ("_"-separated), in the order of "arrVaccinationText", whose
    // entries are keys of texts "name_code"; joined by ", ", "" when none matches.
    static std::string VaccinationNames(const std::string& a_strCodes);
    // The bridge's answer to an options question: -1, 0 or 1; none for anything else, which ends the check.
    static std::optional<int> OptionAnswer(const std::string& a_strValue);
    // The entry's group id, "yyyyMMddHHmmss".
    static std::string GroupID(const DateTime& a_dt);
    // The text with "[fever]" replaced by a temperature and "[rise]" by a rise of temperature, both given
    // in Celsius and written in the unit (0 Celsius, else Fahrenheit) with one decimal and its sign, so
    // that a guide never speaks of degrees the user does not read.
    static std::string WithTemperatures(std::string a_strText, int a_nUnit, float a_fFeverC,
                                        float a_fRiseC = 0);
};

}  // namespace vesko
