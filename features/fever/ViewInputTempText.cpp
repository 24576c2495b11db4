/*
 * Builds the texts and ids of the temperature entry from dates, stored codes and temperatures, and
 * reads one kind of answer back. The functions keep no state and do not depend on an order of
 * calls. Their results come from the arguments together with the current language texts and, for
 * vaccinations, the "arrVaccinationText" array.
 */
#include "features/fever/ViewInputTempText.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "app/core/model/AppDataFunc.h"
#include "app/core/model/NumberText.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/ClockText.h"
#include "framework/core/text/Language.h"

namespace vesko {

namespace {

// Empty parts are kept and the result has at least one part: "a__b" gives "a", "" and "b", and an
// empty text gives one empty part. Callers have to skip the empty ones themselves.
std::vector<std::string> Split(const std::string& a_strText, char a_cSep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t sep = a_strText.find(a_cSep, start);
        parts.push_back(a_strText.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos) return parts;
        start = sep + 1;
    }
}

}  // namespace

std::string ViewInputTempText::DateText(const DateTime& a_dt) {
    const std::chrono::year_month_day day{std::chrono::year{a_dt.Year()},
                                          std::chrono::month{static_cast<unsigned>(a_dt.Month())},
                                          std::chrono::day{static_cast<unsigned>(a_dt.Day())}};
    // c_encoding counts from Sunday as 0, which matches the numbering of the text keys; a Monday
    // gives 1 and so "weekday_short_1".
    const unsigned weekday = std::chrono::weekday{std::chrono::sys_days{day}}.c_encoding();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", a_dt.Year(), a_dt.Month(), a_dt.Day());
    return std::string(text) + " (" + Language::GetString("weekday_short_" + std::to_string(weekday)) + ")";
}

std::string ViewInputTempText::TimeText(const DateTime& a_dt) { return ClockText::Time(a_dt); }

bool ViewInputTempText::IsLaterDay(const DateTime& a_dt, const DateTime& a_dtNow) {
    // Both sides are cut to midnight, so 00:01 tomorrow is later than 23:59 today, while 23:59
    // today is not later than 08:00 today.
    return DateTime(a_dt.Year(), a_dt.Month(), a_dt.Day()) >
           DateTime(a_dtNow.Year(), a_dtNow.Month(), a_dtNow.Day());
}

std::string ViewInputTempText::VaccinationNames(const std::string& a_strCodes) {
    const std::vector<std::string> codes = Split(a_strCodes, '_');
    HKeyValueData entries = Arrays::GetArray("arrVaccinationText");
    std::string names;
    for (int i = 0; i < entries.Count(); ++i) {
        const std::string entry = Language::GetString(entries[i]->Value());
        // Splitting at the last underscore lets a name hold underscores itself: "A_B_12" is the
        // name "A_B" with the code "12". An entry without one has no code and is skipped.
        const size_t sep = entry.rfind('_');
        if (sep == std::string::npos) continue;
        const std::string code = entry.substr(sep + 1);
        bool matched = false;
        // Empty codes are ignored, so stray separators in the memo cannot match an entry that ends
        // in an underscore.
        for (const std::string& c : codes) matched = matched || (!c.empty() && c == code);
        if (!matched) continue;
        if (!names.empty()) names += ", ";
        names += entry.substr(0, sep);
    }
    return names;
}

std::optional<int> ViewInputTempText::OptionAnswer(const std::string& a_strValue) {
    // The comparison is exact; "01" or " 1" is no answer.
    if (a_strValue == "-1") return -1;
    if (a_strValue == "0") return 0;
    if (a_strValue == "1") return 1;
    return std::nullopt;
}

std::string ViewInputTempText::GroupID(const DateTime& a_dt) {
    // Fourteen digits and the terminator fit the buffer. The id is only as fine as a second, so
    // two calls within the same second give the same text.
    char text[20];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", a_dt.Year(), a_dt.Month(), a_dt.Day(),
                  a_dt.Hour(), a_dt.Minute(), a_dt.Second());
    return text;
}

std::string ViewInputTempText::WithTemperatures(std::string a_strText, int a_nUnit, float a_fFeverC,
                                                float a_fRiseC) {
    // The fever limit is converted as a point on the scale, the rise only scaled: a rise of 1.0
    // Celsius is written as 1.8 in Fahrenheit, without the 32 added.
    const bool celsius = a_nUnit == 0;
    HString::ReplaceAll(
        a_strText, "[fever]",
        AppDataFunc::TempConvertor::Create().SetC(a_fFeverC).GetTempStr(celsius ? 0 : 1, true));
    // A rise is a difference: no offset between the scales.
    HString::ReplaceAll(
        a_strText, "[rise]",
        NumberText::Fixed(celsius ? a_fRiseC : a_fRiseC * 1.8f, 1) +
            (celsius ? AppDataFunc::TempConvertor::UnitC : AppDataFunc::TempConvertor::UnitF));
    return a_strText;
}

}  // namespace vesko
