#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/pickers/PopupScrollPicker.h"

namespace vesko {

// What the child profile screen computes without its widgets: the weight in its two forms (the record's
// kilograms with two decimals, the screen's display unit with one), the weight wheels, the high-risk rows
// offered in a country and language, and the stored texts read back.
class ChildProfileRules {
public:
    // Largest whole weight on the wheels: kilograms and pounds.
    static constexpr int kMaxWheelKg = 200;
    static constexpr int kMaxWheelLb = 440;

    // The stored kilograms shown in the unit (0 kg, 1 lb) with one decimal; "0.0" for an empty text (an
    // unweighed child), none for a text that is no number.
    static std::optional<std::string> ShownWeight(std::string_view a_strStoredKg, int a_nUnit);
    // The shown weight of the unit as stored kilograms, "{0:F2}".
    static std::string StoredWeight(std::string_view a_strShown, int a_nUnit);

    // Column A the whole numbers 1 .. 200 (kg) or 1 .. 440 (lb) with the unit label ".", column B the
    // tenths 0 .. 9 with the unit's text.
    static PopupScrollPicker::ColumnItems WeightColumns(int a_nUnit, const std::string& a_strUnitText);
    // Starts the wheels at the shown weight: whole part - 1 and the tenth digit; an entry outside a column
    // is left for the picker, which falls back to 0.
    static void PresetWeightColumns(PopupScrollPicker::ColumnItems& a_columns, std::string_view a_strShown);
    // The wheel positions of a weight typed into the wheels' field, once made valid as OK makes it (so 250 kg
    // stands at 200.0); none for a text that is no number.
    static std::vector<int> TypedWeightPositions(const std::string& a_strTyped);

    // The ids of a stored "highrisks" text: the parts between "," that are whole numbers.
    static std::set<std::string> RiskIds(std::string_view a_strStored);
    // The rows of the high-risk picker in list order: each entry offered where its value under "ACTIVE_CN" +
    // the country number (or under "ACTIVE" when it has no such key) is exactly "Y"; its label under
    // "NAME_" + the language prefix, else "NAME_EN"; checked when its id is chosen. The country number is
    // the "CN" of the entry of the locale (upper case) in the keyed countries, 0 without one.
    static PopupPicker::ItemList HighRiskRows(const HKeyValueData& a_risks,
                                              const HKeyValueData& a_countryByLocale,
                                              std::string_view a_strLocale, std::string_view a_strLanguage,
                                              const std::set<std::string>& a_chosen);

    // "yyyy-MM-dd" of a stored birthday ("yyyy-MM-dd" or a full date-time); none when it does not parse.
    static std::optional<DateTime> Birthday(std::string_view a_strStored);
    // Whether the companion rows count the child as under ten years (of 365 days) at the moment.
    static bool UnderTenYears(const DateTime& a_dateBirthday, const DateTime& a_now);
};

}  // namespace vesko
