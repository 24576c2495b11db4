/*
 * Writes a child's details and a report's period into text widgets that are looked up by name.
 * Bind has to run before the two Show methods, because the stored pointers start as null and a
 * null one is passed over without a word. The age worked out from the birthday feeds two lines:
 * the text in brackets after the date, and the choice between the gender wordings.
 */
#include "features/home/timeline/ReportHeader.h"

#include <cmath>
#include <optional>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppDataFunc.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"

namespace vesko {

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;

const std::string& Field(const HKeyValueDataNode& a_node, const char* a_szKey) {
    return DiagnosisQuery::Member(a_node, a_szKey);
}

void SetText(engine::Text* a_text, const std::string& a_strText) {
    if (a_text) a_text->SetText(a_strText);
}

}  // namespace

void ReportHeader::Bind(HDicMap<engine::Text>& a_texts) {
    m_textReportPeriod = a_texts["TextReportPeriod"];
    m_textName = a_texts["TextName"];
    m_textBirthday = a_texts["TextBirthday"];
    m_textGender = a_texts["TextGender"];
    m_textWeight = a_texts["TextWeight"];
    m_textConvulsion = a_texts["TextConvulsion"];
}

void ReportHeader::ShowPeriod(const std::string& a_strFirst, const std::string& a_strLast) const {
    // Without a report (a screen opened without one) there is no period, not a lone "~".
    SetText(m_textReportPeriod,
            a_strFirst.empty() && a_strLast.empty() ? "" : a_strFirst + " ~ " + a_strLast);
}

void ReportHeader::Show(const HKeyValueDataNode& a_child, int a_nUnitWeight, const DateTime& a_dtNow) const {
    const std::string& birthday = Field(a_child, "birthday");
    const std::optional<DateTime> born = HString::TryParseDateTime(birthday);
    // A birthday that does not parse leaves the age at 0, so the birthday line shows the stored
    // text unchanged and the gender line takes the wording for 12 years or younger.
    const double age = born ? AgeYears(*born, a_dtNow) : 0;
    if (m_textName) m_textName->SetPlainText(Field(a_child, "name"));
    // The date alone: a stored birthday carries a time of day that means nothing here.
    SetText(m_textBirthday,
            born ? HString::ToDateTimeToA(*born).substr(0, 10) + " (" + AgeText(age) + ")" : birthday);
    const std::string gender = GenderKey(Field(a_child, "gender"), age);
    SetText(m_textGender, gender.empty() ? "" : Language::GetString(gender));
    SetText(m_textWeight, AppDataFunc::WeightConvertor::Create()
                              .SetKG(HString::ToAtof(Field(a_child, "weight")))
                              .GetWeightStr(a_nUnitWeight, true));
    SetText(m_textConvulsion, Language::GetString(HString::ToAtoi(Field(a_child, "convulsion")) != 0
                                                      ? "febrile_convulsion_baby"
                                                      : "not_febrile_convulsion_baby"));
}

double ReportHeader::AgeYears(const DateTime& a_dtBirthday, const DateTime& a_dtNow) {
    const double days =
        static_cast<double>(a_dtNow.ToLocalMilliseconds() - a_dtBirthday.ToLocalMilliseconds()) /
        kMillisecondsPerDay;
    // With a flat 365-day year, leap days make the age run slightly ahead: from 1 January 2020 to
    // 31 December 2021 is 730 days, which already counts as 2.0.
    return days / 365.0;
}

std::string ReportHeader::AgeText(double a_dAgeYears) {
    const int years = static_cast<int>(std::trunc(a_dAgeYears));
    // Both parts are cut, not rounded: 1.45 years leaves 0.45 * 12 = 5.4, so 5 months, and the
    // text below two years becomes 12 + 5 = 17 months.
    const int months = static_cast<int>(std::trunc((a_dAgeYears - years) * 12));
    if (years >= 2)
        return std::to_string(years) + Language::GetString("years") + " " + std::to_string(months) +
               Language::GetString("month");
    return std::to_string(years * 12 + months) + Language::GetString("month");
}

std::string ReportHeader::GenderKey(const std::string& a_strGender, double a_dAgeYears) {
    const int gender = HString::ToAtoi(a_strGender, -1);
    if (gender == -1) return "";
    const std::string key = gender == 0 ? "male" : "female";
    // The limit is strict, so an age of exactly 12.0 still gets the plain key.
    return a_dAgeYears > 12 ? key + "_n" : key;
}

}  // namespace vesko
