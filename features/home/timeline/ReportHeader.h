#pragma once

#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

// The lines above a report's entries, on the parent's report detail and on the clinic's pane: the period,
// and the child's name, birthday with the age, sex, weight and convulsion line. Main thread.
class ReportHeader {
public:
    // Finds "TextReportPeriod", "TextName", "TextBirthday", "TextGender", "TextWeight" and "TextConvulsion"
    // among the texts.
    void Bind(HDicMap<engine::Text>& a_texts);
    // "first ~ last" as the texts stand.
    void ShowPeriod(const std::string& a_strFirst, const std::string& a_strLast) const;
    // Fills the child lines from the child's "name", "birthday", "gender", "weight" (kg, shown in
    // a_nUnitWeight) and "convulsion"; a line the screen lacks is skipped.
    void Show(const HKeyValueDataNode& a_child, int a_nUnitWeight, const DateTime& a_dtNow) const;

    // Years (of 365 days) from the birthday to now.
    static double AgeYears(const DateTime& a_dtBirthday, const DateTime& a_dtNow);
    // "17month" below 2 years, "2years 0month" from 2 on (the words are the texts of "month" and "years").
    static std::string AgeText(double a_dAgeYears);
    // The text key of the child's sex: "male" / "female", "male_n" / "female_n" above 12 years, "" for a
    // gender of -1 (not given) or one that does not read.
    static std::string GenderKey(const std::string& a_strGender, double a_dAgeYears);

private:
    engine::Text* m_textReportPeriod = nullptr;
    engine::Text* m_textName = nullptr;
    engine::Text* m_textBirthday = nullptr;
    engine::Text* m_textGender = nullptr;
    engine::Text* m_textWeight = nullptr;
    engine::Text* m_textConvulsion = nullptr;
};

}  // namespace vesko
