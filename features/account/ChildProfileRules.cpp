/*
 * Turns the stored texts of a child's record into what the profile screen shows, and the shown
 * weight back into stored form. Weights pass through the app's weight converter in both
 * directions, while the wheels work on the shown text, split at its decimal point. The risk ids
 * read by RiskIds can be handed to HighRiskRows as the chosen set, which compares them as text.
 * The functions keep no state between calls.
 */
#include "features/account/ChildProfileRules.h"

#include <cctype>
#include <memory>

#include "app/core/model/AppDataFunc.h"
#include "framework/core/data/HString.h"

namespace vesko {

namespace {

// Works byte by byte, which suits locale and language codes. The cast to unsigned char is needed
// because toupper is undefined for negative char values.
std::string Upper(std::string_view a_str) {
    std::string upper(a_str);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Null means the key is missing, which callers tell apart from an empty value. The pointer refers
// into the row and must not outlive it.
const std::string* Member(const HKeyValueDataNode& a_row, const std::string& a_strKey) {
    const HKeyValueDataNode* child = a_row.FindChild(a_strKey);
    return child ? &child->Value() : nullptr;
}

// Digits only: "12" passes, while "", "-1", " 3" and "1.5" do not.
bool IsWholeNumber(std::string_view a_str) {
    if (a_str.empty()) return false;
    for (char c : a_str)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

// An empty text skips the parse and is converted as 0 kg; only a non-empty text that fails to
// parse gives no result.
std::optional<std::string> ChildProfileRules::ShownWeight(std::string_view a_strStoredKg, int a_nUnit) {
    double kg = 0;
    if (!a_strStoredKg.empty()) {
        const std::optional<double> parsed = HString::TryParseDouble(a_strStoredKg, false);
        if (!parsed) return std::nullopt;
        kg = *parsed;
    }
    return AppDataFunc::WeightConvertor::Create().SetKG(static_cast<float>(kg)).GetWeightStr(a_nUnit, false);
}

std::string ChildProfileRules::StoredWeight(std::string_view a_strShown, int a_nUnit) {
    return AppDataFunc::WeightConvertor::Create()
        .Set(HString::ToAtof(a_strShown), a_nUnit)
        .GetWeightStrF2(0, false);
}

// In the first column the item at index i holds i + 1, because the wheel starts at 1; in the
// tenths column index and digit are the same. PresetWeightColumns and TypedWeightPositions rely on
// this offset.
PopupScrollPicker::ColumnItems ChildProfileRules::WeightColumns(int a_nUnit,
                                                                const std::string& a_strUnitText) {
    auto whole = std::make_shared<PopupScrollPicker::ColumnItem>();
    const int top = a_nUnit == 1 ? kMaxWheelLb : kMaxWheelKg;
    whole->ListItems.reserve(static_cast<size_t>(top));
    for (int i = 1; i <= top; ++i) whole->ListItems.push_back(std::to_string(i));
    whole->UnitString = ".";
    auto tenths = std::make_shared<PopupScrollPicker::ColumnItem>();
    for (int i = 0; i <= 9; ++i) tenths->ListItems.push_back(std::to_string(i));
    tenths->UnitString = a_strUnitText;
    return {whole, tenths};
}

// "12.3" selects index 11 and index 3. Only the first digit after the point is read, so "12.37"
// also gives 3, and a text without a point gives tenth 0. "0.0" gives -1 for the whole part, which
// is outside the column. An empty text leaves both columns as they were.
void ChildProfileRules::PresetWeightColumns(PopupScrollPicker::ColumnItems& a_columns,
                                            std::string_view a_strShown) {
    if (a_strShown.empty() || a_columns.size() < 2) return;
    const size_t dot = a_strShown.find('.');
    a_columns[0]->SelectedIndex = HString::ToAtoi(a_strShown.substr(0, dot), 0) - 1;
    a_columns[1]->SelectedIndex =
        dot == std::string_view::npos ? 0 : HString::ToAtoi(a_strShown.substr(dot + 1, 1), 0);
}

// The number check comes first, so a text that cannot be parsed never reaches ToValidWeight. The
// positions are then taken from the corrected text by the same split as in PresetWeightColumns.
std::vector<int> ChildProfileRules::TypedWeightPositions(const std::string& a_strTyped) {
    if (!HString::TryParseDouble(a_strTyped, false)) return {};
    const std::string valid = AppDataFunc::ToValidWeight(a_strTyped);
    const size_t dot = valid.find('.');
    return {HString::ToAtoi(valid.substr(0, dot), 0) - 1,
            dot == std::string::npos ? 0 : HString::ToAtoi(valid.substr(dot + 1, 1), 0)};
}

// "3,,x,12" gives "12" and "3": the empty part and "x" are dropped, and the set is sorted as text.
// Duplicates collapse, but "07" and "7" stay two ids.
std::set<std::string> ChildProfileRules::RiskIds(std::string_view a_strStored) {
    std::set<std::string> ids;
    while (!a_strStored.empty()) {
        const size_t comma = a_strStored.find(',');
        const std::string_view part = a_strStored.substr(0, comma);
        if (IsWholeNumber(part)) ids.emplace(part);
        if (comma == std::string_view::npos) break;
        // After a trailing comma the rest is empty, which ends the loop.
        a_strStored.remove_prefix(comma + 1);
    }
    return ids;
}

PopupPicker::ItemList ChildProfileRules::HighRiskRows(const HKeyValueData& a_risks,
                                                      const HKeyValueData& a_countryByLocale,
                                                      std::string_view a_strLocale,
                                                      std::string_view a_strLanguage,
                                                      const std::set<std::string>& a_chosen) {
    std::string country = "0";
    if (const HKeyValueDataNode* entry = a_countryByLocale.FindChild(Upper(a_strLocale)))
        if (const std::string* cn = Member(*entry, "CN"); cn && !cn->empty()) country = *cn;
    const std::string activeKey = "ACTIVE_CN" + country;
    const std::string labelKey = "NAME_" + Upper(a_strLanguage);

    PopupPicker::ItemList rows;
    HKeyValueData risks = a_risks;
    for (int i = 0; i < risks.Count(); ++i) {
        const HKeyValueDataNode::Ptr entry = risks[i];
        if (!entry) continue;
        const std::string* active = Member(*entry, activeKey);
        // The general key counts only when the country's key is missing. A country value of "N"
        // hides the entry even if "ACTIVE" is "Y".
        if (!active) active = Member(*entry, "ACTIVE");
        if (!active || *active != "Y") continue;
        const std::string* label = Member(*entry, labelKey);
        if (!label) label = Member(*entry, "NAME_EN");
        const std::string* id = Member(*entry, "ID");
        const std::string idText = id ? *id : "";
        HParams extra;
        extra.SetString("ID", idText);
        // The row's index is the entry's position in the full list, so hidden entries leave gaps:
        // with entry 1 hidden the rows carry 0 and 2. An index must not be used as a position in
        // the returned list.
        rows.push_back(std::make_shared<PopupPicker::PopupPickerItem>(i, label ? *label : "",
                                                                      a_chosen.count(idText) > 0, extra));
    }
    return rows;
}

// The time of day is dropped, so that only the calendar date is kept from a full date-time.
std::optional<DateTime> ChildProfileRules::Birthday(std::string_view a_strStored) {
    const std::optional<DateTime> parsed = HString::TryParseDateTime(a_strStored);
    if (!parsed) return std::nullopt;
    return DateTime(parsed->Year(), parsed->Month(), parsed->Day());
}

// The limit is 3650 days and leap days are not allowed for, so the answer usually turns false two
// or three days before the tenth birthday. A birthday later than a_now gives a negative age and
// counts as under ten.
bool ChildProfileRules::UnderTenYears(const DateTime& a_dateBirthday, const DateTime& a_now) {
    const double days =
        static_cast<double>(a_now.ToLocalMilliseconds() - a_dateBirthday.ToLocalMilliseconds()) / 86400000.0;
    return days / 365.0 < 10.0;
}

}  // namespace vesko
