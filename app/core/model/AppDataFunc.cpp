/*
 * Converts, checks and combines the numbers of the fever diary, and decides when "new" badges
 * show. Units are passed as 0 for Celsius or kilograms and otherwise mean Fahrenheit or pounds;
 * the convertors fill both units at once, so a value can be set in one and read in the other.
 * Stored rows go through ReadingTemp before they are averaged or filtered, whatever unit they were
 * saved in. The badge checks compare the latest item ids in the app values with the last read ids
 * in the settings, which the SetRead methods write.
 */
#include "app/core/model/AppDataFunc.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/core/model/AppData.h"
#include "app/core/model/NumberText.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"

namespace vesko {

namespace {

// Dividing by this turns kilograms into pounds, multiplying turns pounds into kilograms.
constexpr double kKgPerLb = 0.45359237;

// The whole part and the tenth of a typed number, as the keyboard entries normalise it: the number written
// with one decimal and split at the point. A text without a point (a value too large to write) takes its
// whole part from a_strTyped.
struct WholeAndTenth {
    double whole = 0;
    std::string tenth = "0";
};

// "12.34" is written as "12.3" and split into 12 and "3". Writing it first means the rounding is
// done before the split, so 12.96 becomes 13 and "0" and the tenth cannot reach ten.
WholeAndTenth SplitOneDecimal(const std::string& a_strTyped) {
    const std::string formatted = NumberText::Fixed(HString::ToAtof(a_strTyped), 1);
    WholeAndTenth parts;
    const size_t point = formatted.find('.');
    if (point == std::string::npos) {
        parts.whole = HString::ToAtoi(a_strTyped, 0);
        return parts;
    }
    // Read as a double, so that a whole part beyond 32 bits still clamps to the upper bound.
    parts.whole = point == 0 ? 0 : std::trunc(HString::ToAtod(formatted.substr(0, point), 0));
    const std::string tenth = formatted.substr(point + 1);
    if (!tenth.empty()) parts.tenth = std::to_string(HString::ToAtoi(tenth, 0));
    return parts;
}

// The bounds apply to the whole part and the tenth is appended as it is: "72.26" gives "72.3".
// Clamping happens on the double, before the cast, because casting a value beyond the range of int
// is undefined.
std::string ClampedOneDecimal(const std::string& a_strTyped, int a_nMin, int a_nMax) {
    const WholeAndTenth parts = SplitOneDecimal(a_strTyped);
    const int whole =
        static_cast<int>(std::clamp(parts.whole, static_cast<double>(a_nMin), static_cast<double>(a_nMax)));
    return std::to_string(whole) + "." + parts.tenth;
}

// Three decimals kept the way the stored amounts have always been cut: written with "F3" and read back.
float CutToThreeDecimals(float a_fValue) { return HString::ToAtof(NumberText::Fixed(a_fValue, 3)); }

// The empty text is static so that the reference stays valid when the member is absent. A found
// member's reference lives only as long as the row keeps it.
const std::string& MemberText(const HKeyValueDataNode& a_row, const char* a_szKey) {
    static const std::string empty;
    const HKeyValueDataNode* member = a_row.FindChild(a_szKey);
    return member ? member->Value() : empty;
}

// The app value as a JSON tree; an absent value gives an empty tree (read without creating the member).
HKeyValueData AppValueJson(AppData& a_model, const char* a_szKey) {
    const HKeyValueDataNode* value = a_model.appValue.FindChild(a_szKey);
    return HKeyValueData::FromJsonString(value ? value->Value() : "");
}

// Whether an item dated a_strDate still counts as new now.
bool StillNew(AppData& a_model, const std::string& a_strDate) {
    const std::optional<DateTime> date = HString::TryParseDateTime(a_strDate);
    if (!date) return false;
    // With 24 badge hours, an item dated yesterday at 15:00 is new up to and including 15:00
    // today. A date in the future counts as new as well.
    return date->AddHours(a_model.appValue.NewBadgeHours) >= HTime::Now();
}

// Takes the tab number counted from 1, so the first tab uses "T1". The check and the setter both
// add one to their index and must keep doing so, or they would use different keys.
std::string HealthInfoReadKey(int a_nTab) {
    return "READ_LATEST_HEALTHINFO_T" + std::to_string(a_nTab) + "_ID";
}

}  // namespace

// Both members are always set together: 37.5 °C also gives 99.5 °F. The arithmetic runs in double
// and is narrowed once at the end. Returning the object lets callers chain Set and Get.
AppDataFunc::TempConvertor& AppDataFunc::TempConvertor::Set(float a_fValue, int a_nUnit) {
    if (a_nUnit == 0) {
        C = a_fValue;
        F = static_cast<float>(a_fValue * 1.8 + 32);
    } else {
        F = a_fValue;
        C = static_cast<float>((a_fValue - 32) / 1.8);
    }
    return *this;
}

// Rounds only the text; the held value keeps its precision. The same a_nUnit picks both number and
// suffix, so they cannot disagree.
std::string AppDataFunc::TempConvertor::GetTempStr(int a_nUnit, bool a_bIncludeUnit) const {
    std::string text = NumberText::Fixed(Get(a_nUnit), 1);
    if (a_bIncludeUnit) text += a_nUnit == 0 ? UnitC : UnitF;
    return text;
}

// Works as the temperature convertor does: 10 kg also gives about 22.046 lb.
AppDataFunc::WeightConvertor& AppDataFunc::WeightConvertor::Set(float a_fWeight, int a_nUnit) {
    if (a_nUnit == 0) {
        KG = a_fWeight;
        LB = static_cast<float>(a_fWeight / kKgPerLb);
    } else {
        LB = a_fWeight;
        KG = static_cast<float>(a_fWeight * kKgPerLb);
    }
    return *this;
}

std::string AppDataFunc::WeightConvertor::GetWeightStr(int a_nUnit, bool a_bIncludeUnit) const {
    std::string text = NumberText::Fixed(Get(a_nUnit), 1);
    if (a_bIncludeUnit) text += a_nUnit == 0 ? UnitKG : UnitLB;
    return text;
}

// For 10 kg in pounds this writes 22.05 where GetWeightStr writes 22.0.
std::string AppDataFunc::WeightConvertor::GetWeightStrF2(int a_nUnit, bool a_bIncludeUnit) const {
    std::string text = NumberText::Fixed(Get(a_nUnit), 2);
    if (a_bIncludeUnit) text += a_nUnit == 0 ? UnitKG : UnitLB;
    return text;
}

// Both ends are included. Each unit has its own round bounds, not converted ones: 41.0 °C passes,
// while its equal of 105.8 °F does not. Check a reading in the unit it was entered in.
bool AppDataFunc::IsPlausibleTemp(float a_fValue, int a_nUnit) {
    if (!std::isfinite(a_fValue)) return false;
    return a_nUnit == 0 ? a_fValue >= 34.0f && a_fValue <= 41.0f : a_fValue >= 93.0f && a_fValue <= 105.0f;
}

std::string AppDataFunc::ToValidTemp(const std::string& a_strTemp) {
    const int unit = AppData::current().option.UnitTemp() == 0 ? 0 : 1;
    std::string typed = a_strTemp;
    // A point left out: the degrees are as many digits as a reading has before its point (two, three for
    // 100 °F and above), the next digit the tenth: 365 is 36.5, 985 is 98.5, 1005 is 100.5.
    if (typed.find('.') == std::string::npos && typed.size() >= 3) {
        // The size tests also guarantee that the digit at this index exists. Digits after the
        // tenth are dropped, so 3658 in Celsius becomes 36.5.
        const size_t whole = unit == 1 && typed[0] == '1' && typed.size() >= 4 ? 3 : 2;
        typed = typed.substr(0, whole) + "." + typed[whole];
    }
    // Anything else that is no reading is refused, never moved to the nearest bound: a diary holds what was
    // measured.
    const std::optional<double> value = HString::TryParseDouble(typed, false);
    if (!value) return "";
    const std::string text = NumberText::Fixed(*value, 1);
    // The range is tested on the rounded text, so what is returned is itself within the bounds:
    // 41.04 °C becomes "41.0" and is accepted. An empty answer means refused.
    return IsPlausibleTemp(HString::ToAtof(text), unit) ? text : "";
}

// Unlike a temperature, a weight whose whole part is out of range is moved to the bound, not
// refused.
std::string AppDataFunc::ToValidWeight(const std::string& a_strWeight) {
    if (AppData::current().option.UnitWeight() == 0) return ClampedOneDecimal(a_strWeight, 0, 200);
    return ClampedOneDecimal(a_strWeight, 0, 440);
}

// Averages over time rather than over readings, so many readings taken close together do not
// outweigh a long stretch. Neighbouring rows are paired, so the list must be sorted by date;
// either direction works, because the span is taken without its sign.
float AppDataFunc::GetAvgFever(HKeyValueData a_readings, int a_nUnit) {
    struct Reading {
        float value;
        DateTime date;
    };
    std::vector<Reading> readings;
    for (int i = 0; i < a_readings.Count(); ++i) {
        const HKeyValueDataNode::Ptr row = a_readings[i];
        if (!row) continue;
        const std::optional<DateTime> date = HString::TryParseDateTime(MemberText(*row, "date"));
        // A record without a readable date would weigh as if it lay two thousand years away.
        if (!date) continue;
        readings.push_back({ReadingTemp(*row, a_nUnit), *date});
    }
    if (readings.empty()) return 0;
    if (readings.size() == 1) return readings.front().value;

    // Each pair adds its mean value times the hours between. Readings of 38 at 8:00, 39 at 10:00
    // and 39 at 11:00 give (38.5 * 2 + 39 * 1) / 3, about 38.67.
    double sum = 0;
    double hours = 0;
    for (size_t i = 0; i + 1 < readings.size(); ++i) {
        const double span = std::fabs(static_cast<double>(readings[i].date.ToLocalMilliseconds() -
                                                          readings[i + 1].date.ToLocalMilliseconds())) /
                            3600000.0;
        sum += (readings[i].value + readings[i + 1].value) / 2 * span;
        hours += span;
    }
    // When all readings carry the same time there is no span to divide by, so the plain mean is
    // used.
    if (hours == 0) {
        double plain = 0;
        for (const Reading& reading : readings) plain += reading.value;
        return static_cast<float>(plain / static_cast<double>(readings.size()));
    }
    return static_cast<float>(sum / hours);
}

float AppDataFunc::ReadingTemp(const HKeyValueDataNode& a_row, int a_nUnit) {
    return ReadingTemp(MemberText(a_row, "data_1"), MemberText(a_row, "data_2"), a_nUnit);
}

float AppDataFunc::ReadingTemp(std::string_view a_strValue, std::string_view a_strUnit, int a_nUnit) {
    // Any text other than exactly "C", an empty one included, is read as Fahrenheit. "38.5" with
    // "C" asked for in Fahrenheit gives 101.3.
    const int unit = a_strUnit == "C" ? 0 : 1;
    return TempConvertor::Create().Set(HString::ToAtof(a_strValue), unit).Get(a_nUnit);
}

// The limit is included and is given in a_nUnit, not in the unit each row was stored in. The
// forced query replaces the fever result named "TMP" every time, so no other caller should count
// on that name keeping its rows. Matches are cloned, leaving the cached rows out of the answered
// tree.
HKeyValueData AppDataFunc::GetFeverListAboveTemp(const std::string& a_strCondition, float a_fTemp,
                                                 int a_nUnit) {
    HKeyValueData rows =
        AppData::current().DataCache.GetFeverListCache("TMP", a_strCondition, "order by date desc", true);
    HKeyValueData above;
    for (int i = 0; i < rows.Count(); ++i) {
        const HKeyValueDataNode::Ptr row = rows[i];
        if (row && ReadingTemp(*row, a_nUnit) >= a_fTemp) above.SetChild(row->Key(), row->AllocClone());
    }
    return above;
}

// An unknown kind gives 0, which callers must test before dividing, as MGtoCC does.
int AppDataFunc::MgPerMl(int a_nReducerKind) {
    switch (a_nReducerKind) {
        case 1:
            return MG_PER_ML_ACETAMINOPHEN;
        case 2:
            return MG_PER_ML_IBUPROFEN;
        case 3:
            return MG_PER_ML_DEXIBUPROFEN;
        default:
            return 0;
    }
}

float AppDataFunc::MGtoCC(float a_fMG, int a_nReducerKind) {
    const int strength = MgPerMl(a_nReducerKind);
    if (strength == 0) return 0;
    return CutToThreeDecimals(a_fMG / static_cast<float>(strength));
}

// The product is cut to three decimals first, so tiny single-precision errors do not decide the
// rounding. Halves then go to the even milligram: 62.5 becomes 62 and 63.5 becomes 64. Converting
// there and back may therefore not return the starting amount.
float AppDataFunc::CCtoMG(float a_fCC, int a_nReducerKind) {
    const int strength = MgPerMl(a_nReducerKind);
    if (strength == 0) return 0;
    return static_cast<float>(
        NumberText::RoundHalfEven(CutToThreeDecimals(a_fCC * static_cast<float>(strength)), 0));
}

// Goes through the milligrams of acetaminophen, so it holds for that ingredient only. The
// multiplication comes first, which keeps the division in floating point whatever type the
// constants have. PILLtoCC is the inverse.
float AppDataFunc::CCtoPILL(float a_fCC) {
    return CutToThreeDecimals(a_fCC * MG_PER_ML_ACETAMINOPHEN / MG_PER_SUPPOSITORY);
}

float AppDataFunc::PILLtoCC(float a_fPill) {
    return CutToThreeDecimals(a_fPill * MG_PER_SUPPOSITORY / MG_PER_ML_ACETAMINOPHEN);
}

// Rounds to steps of a half by doubling, rounding and halving: 8.3 becomes 16.6, then 17, then
// 8.5. Exact ties go to the even step, so 8.25 gives 8 and 8.75 gives 9.
float AppDataFunc::ReducerDose::GetReducerDose(float a_fWeight, float a_fMlPerKg, int a_nReducerKind) {
    const float x = a_fWeight * a_fMlPerKg;
    // Doubling a single is exact, so the half-to-even rounding of the double sees the true half.
    const float doubled = static_cast<float>(static_cast<double>(x) * 2.0);
    const float dose = static_cast<float>(NumberText::RoundHalfEven(doubled, 0) / 2.0);
    // The cap is applied after rounding: a weight of 50 at 2.2 for kind 1 gives 110 and is cut to
    // 100.
    const float cap = a_fMlPerKg < 1 ? 16.f : (a_nReducerKind == 1 ? 100.f : 75.f);
    return std::min(dose, cap);
}

float AppDataFunc::ReducerDose::GetReducerDose(float a_fWeight, int a_nReducerKind) {
    switch (a_nReducerKind) {
        case 1:
            return GetReducerDose(a_fWeight, 2.2f, 1);
        case 2:
            // The proportional part ends at 12.5 * 2 = 25, just where the fixed step of 25 begins,
            // so there is no jump at this bound. Weights above 30 get 50.
            if (a_fWeight <= 12.5f) return GetReducerDose(a_fWeight, 2.f, 2);
            return a_fWeight <= 30.f ? 25.f : 50.f;
        default:
            return GetReducerDose(a_fWeight, 1.f, a_nReducerKind);
    }
}

// Each upper bound belongs to its own step: 10 gives 1000 and anything just above gives 1300. Zero
// or negative weights fall into the first step.
float AppDataFunc::Water::GetBasicWater(float a_fWeight) {
    if (a_fWeight <= 5) return 500;
    if (a_fWeight <= 10) return 1000;
    if (a_fWeight <= 15) return 1300;
    if (a_fWeight <= 20) return 1500;
    if (a_fWeight <= 25) return 1600;
    return 1700;
}

float AppDataFunc::Water::GetFeverWater(float a_fBasicWater, float a_fAvgTemp, int a_nUnit,
                                        int a_nMeasurePos) {
    // Bounds compare as singles, so that a typed 37.3 counts as 37.3.
    const float t = TempConvertor::Create().Set(a_fAvgTemp, a_nUnit).C;
    double share = 0;
    // A nonzero position reaches the same shares at lower temperatures: at 38.5 it gives 20
    // percent, position 0 gives 14. Bounds are tested from the highest down, so the first match is
    // the right one.
    if (a_nMeasurePos != 0) {
        if (t >= 38.5f)
            share = 0.2;
        else if (t >= 37.3f)
            share = 0.14;
    } else if (t >= 39.5f) {
        share = 0.2;
    } else if (t >= 38.5f) {
        share = 0.14;
    } else if (t >= 38.0f) {
        share = 0.07;
    } else if (t >= 37.5f) {
        // At 37.8 the share is 0.04, so a basic need of 1000 adds about 40.
        share = ((t - 39.4) + 2) * 0.1;  // a tenth of a degree above 37.4 is one percent
    }
    return static_cast<float>(a_fBasicWater * share);
}

float AppDataFunc::Water::GetAppetiteWater(float a_fBasicWater, int a_nAppetite, int a_nMeal) {
    // Percent of the basic need by meal answer (rows 0 to 2) and appetite answer (columns 1 to 4).
    static constexpr float kPercent[3][4] = {
        {10.f, 20.f, 30.f, 50.f},
        {7.5f, 15.f, 22.5f, 37.5f},
        {5.f, 10.f, 15.f, 25.f},
    };
    // Guards the table index as well: answers outside the table add nothing. With a basic need of
    // 1300, meal 1 and appetite 3 pick 22.5 percent, which is 292.5.
    if (a_nMeal < 0 || a_nMeal > 2 || a_nAppetite < 1 || a_nAppetite > 4) return 0;
    return a_fBasicWater * kPercent[a_nMeal][a_nAppetite - 1] / 100.f;
}

bool AppDataFunc::IsNewItemDate(const std::string& a_strDate) {
    AppData* model = AppData::existing();
    return model && StillNew(*model, a_strDate);
}

// An id above the last read one is needed as well as a recent date. An item without an id counts
// as 0, which shows no badge against the default of 0.
bool AppDataFunc::IsShowNoticeNewBadge() {
    AppData* model = AppData::existing();
    if (!model) return false;
    HKeyValueData latest = AppValueJson(*model, "LATEST_NOTICE_ITEM");
    const HKeyValueDataNode* id = latest.FindChild("ID");
    const HKeyValueDataNode* date = latest.FindChild("DATE");
    if (DataManager::GetInt("READ_LATEST_NOTICE_ID", 0) >= (id ? id->ValueInt() : 0)) return false;
    return StillNew(*model, date ? date->Value() : "");
}

// Skips the settings write when nothing changes. The id is stored even when it is lower than the
// kept one.
void AppDataFunc::SetReadLatestNoticeID(int a_nNoticeID) {
    if (DataManager::GetInt("READ_LATEST_NOTICE_ID", 0) != a_nNoticeID)
        DataManager::SetInt("READ_LATEST_NOTICE_ID", a_nNoticeID);
}

// One unread, recent tab is enough. The position in the list decides the key, so an item with id
// 12 at index 1 is compared with the id kept for T2; an empty position is skipped without shifting
// the others.
bool AppDataFunc::IsShowHealthInfoNewBadge() {
    AppData* model = AppData::existing();
    if (!model) return false;
    HKeyValueData tabs = AppValueJson(*model, "LATEST_HEALTHINFO_ITEM");
    for (int i = 0; i < tabs.Count(); ++i) {
        const HKeyValueDataNode::Ptr tab = tabs[i];
        if (!tab) continue;
        const HKeyValueDataNode* id = tab->FindChild("ID");
        const HKeyValueDataNode* date = tab->FindChild("DATE");
        if (DataManager::GetInt(HealthInfoReadKey(i + 1), 0) < (id ? id->ValueInt() : 0) &&
            StillNew(*model, date ? date->Value() : ""))
            return true;
    }
    return false;
}

// Takes the tab counted from 0, matching the list positions in IsShowHealthInfoNewBadge.
void AppDataFunc::SetReadLatestHealthInfoID(int a_nTabIndex, int a_nItemID) {
    const std::string key = HealthInfoReadKey(a_nTabIndex + 1);
    if (DataManager::GetInt(key, 0) != a_nItemID) DataManager::SetInt(key, a_nItemID);
}

}  // namespace vesko
