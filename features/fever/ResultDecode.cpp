/*
 * Turns a "_"-joined result code into display texts by building table keys from its fields. Decode
 * splits the code, stops if it is too short, then fills the temperature line, level and four
 * messages in order. Texts come through the caller's callbacks, and a missing text drops out of
 * its paragraph instead of leaving a gap. Placeholders are filled after the texts holding them are
 * joined, so the order of the steps matters. WaterAdvice stands apart and works from weight,
 * temperature and answers instead of a code.
 */
#include "features/fever/ResultDecode.h"

#include <charconv>
#include <optional>
#include <utility>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppDataFunc.h"
#include "framework/core/data/HString.h"

namespace vesko {

namespace {

// A marker in the texts and the Celsius threshold that replaces it, by measuring position. The
// brackets belong to the name and keep "[fever_lv_1]" from matching inside "[armpit_fever_lv_1]".
struct Placeholder {
    const char* name;
    float ear;
    float armpit;
};
constexpr Placeholder kLevelMarks[] = {{"[fever_lv_4]", 40.0f, 39.5f},
                                       {"[hypothermia_lv_3]", 35.0f, 34.0f},
                                       {"[hypothermia_lv_2]", 35.5f, 34.5f},
                                       {"[hypothermia_lv_1]", 36.0f, 35.0f}};
constexpr Placeholder kAdviceMarks[] = {{"[armpit_fever_lv_1]", 37.2f, 37.2f},
                                        {"[fever_lv_1]", 37.4f, 37.4f},
                                        {"[fever_lv_2]", 38.0f, 37.3f},
                                        {"[fever_lv_3]", 39.0f, 38.5f},
                                        {"[fever_lv_4]", 40.0f, 39.5f}};

constexpr int kOlderChildYears = 12;
constexpr int kInfantDays = 180;

// Accepts a string only if all of it is an integer: "12" gives 12, while "", "12a" and "+5" give
// nothing.
std::optional<int> StrictInt(std::string_view a_str) {
    int value = 0;
    const auto [end, ec] = std::from_chars(a_str.data(), a_str.data() + a_str.size(), value);
    if (ec != std::errc() || end != a_str.data() + a_str.size() || a_str.empty()) return std::nullopt;
    return value;
}

std::string Replaced(std::string a_text, std::string_view a_from, std::string_view a_to) {
    HString::ReplaceAll(a_text, a_from, a_to);
    return a_text;
}

template <size_t N>
std::string WithTemps(std::string a_text, const Placeholder (&a_marks)[N], int a_nPos, int a_nUnit) {
    for (const Placeholder& mark : a_marks) {
        // Position 0 takes the ear value and any other position the armpit value; the conversion
        // to the user's unit follows.
        const float c = a_nPos == 0 ? mark.ear : mark.armpit;
        HString::ReplaceAll(a_text, mark.name,
                            AppDataFunc::TempConvertor::Create().SetC(c).GetTempStr(a_nUnit, false));
    }
    return a_text;
}

// Puts a blank line between two non-empty parts, so an empty part adds nothing and a first part
// gets no leading gap.
void AppendParagraph(std::string& a_text, const std::string& a_part) {
    if (a_part.empty()) return;
    if (!a_text.empty()) a_text += "\n\n";
    a_text += a_part;
}

const char* FormKey(int a_nForm) {
    switch (a_nForm) {
        case 1:
            return "liquid";
        case 2:
            return "powdered";
        case 3:
            return "pill";
        case 4:
            return "suppository";
        default:
            return "";
    }
}
const char* KindKey(int a_nKind) {
    switch (a_nKind) {
        case 1:
            return "acetaminophen_type";
        case 2:
            return "ibuprofen_type";
        case 3:
            return "decsybuprofen_type";
        default:
            // Null, unlike FormKey's "", lets the caller leave out the bracketed kind together
            // with the dose amount.
            return nullptr;
    }
}

}  // namespace

// Gives one field more than there are separators, keeping empty ones: "4__0" gives "4", "" and
// "0", and an empty code gives one empty field.
std::vector<std::string> ResultDecode::Split(std::string_view a_strCode, char a_cSep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = a_strCode.find(a_cSep, start);
        out.emplace_back(
            a_strCode.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

ResultDecode::Level ResultDecode::LevelOf(std::string_view a_strField) {
    // Text that is no integer becomes 0 and so lands in the first level, as do negative numbers.
    const int code = StrictInt(a_strField).value_or(0);
    if (code <= 5) return {"fever_lv_1", 1, 1};
    if (code <= 12) return {"fever_lv_2", 2, 2};
    if (code <= 20) return {"fever_lv_3", 3, 3};
    if (code <= 28) return {"fever_lv_4", 4, 4};
    if (code == 29) return {"fever_lv_re", 3, 4};
    if (code == 30 || code == 36 || code >= 41) return {"fever_lv_5", 4, 4};
    // Reached by 31 to 35 and 37 to 40, since the tests above take the rest.
    return {"fever_lv_0", 0, 0};
}

ResultDecode ResultDecode::Decode(const Input& a_input) {
    ResultDecode out;
    HKeyValueData readings = a_input.readings2h;
    out.fields = Split(a_input.code, '_');
    // The code below indexes up to f[8], so a shorter code returns here with valid false and the
    // default texts.
    if (out.fields.size() < 9) return out;
    out.valid = true;
    const std::vector<std::string>& f = out.fields;
    const auto text = [&](std::string_view a_key) {
        return a_input.text ? a_input.text(a_key) : std::string();
    };
    const bool older = a_input.ageYears >= kOlderChildYears;
    // Advice keys: the older child's form first.
    const auto advice = [&](const std::string& a_key) {
        if (older) {
            // For a child of 12 with field 0 at "4", "FS_4_n" is tried first and "FS_4" is used if
            // that text is empty.
            std::string first = text(a_key + "_n");
            if (!first.empty()) return first;
        }
        return text(a_key);
    };
    const auto dose = [&](float a_fMl) {
        return a_input.doseText ? a_input.doseText(a_fMl) : HString::ToFtoa(a_fMl);
    };

    out.posText = text(a_input.pos == 0 ? "ear_fever" : "armpit_fever");

    // Readings are newest first, so index 0 is the latest. Without a reading the line stays empty,
    // even if there is a dose.
    if (const HKeyValueDataNode::Ptr newest = readings[0]) {
        out.tempLine = AppDataFunc::TempConvertor::Create()
                           .Set(AppDataFunc::ReadingTemp(*newest, a_input.unit), a_input.unit)
                           .GetTempStr(a_input.unit, true);
        if (const HKeyValueDataNode::Ptr d = a_input.dose4h) {
            out.tempLine += " / " + text(FormKey(HString::ToAtoi(DiagnosisQuery::Member(*d, "data_3"), 0)));
            if (const char* kind = KindKey(HString::ToAtoi(DiagnosisQuery::Member(*d, "data_4"), 0)))
                out.tempLine +=
                    "(" + text(kind) + ") " + dose(HString::ToAtof(DiagnosisQuery::Member(*d, "data_2")));
        }
    }

    out.level = LevelOf(f[0]);

    std::string& m1 = out.messages[0];
    m1 = WithTemps(advice("FS_" + f[0]), kLevelMarks, a_input.pos, a_input.unit);
    if (f[1] != "0") {
        const std::string mm = WithTemps(advice("MM_" + f[1]), kAdviceMarks, a_input.pos, a_input.unit);
        // Joined only when both hold text, so that missing keys leave an empty (hidden) message.
        AppendParagraph(m1, mm);
        // Runs on the joined message, so "[unit]" is filled in both the FS_ and the MM_ text.
        m1 = Replaced(m1, "[unit]", a_input.unitName);
    }
    // The mean is added from three readings on.
    if (readings.Count() > 2) {
        const float mean = AppDataFunc::GetAvgFever(readings, a_input.unit);
        m1 += "\n(" + text("fever_array_2hour") + " " +
              AppDataFunc::TempConvertor::Create().Set(mean, a_input.unit).GetTempStr(a_input.unit, false) +
              a_input.unitName + ")";
    }
    if (f[2] != "0") AppendParagraph(m1, advice("NS_" + f[2]));

    std::string& m2 = out.messages[1];
    if (f[0] != "29") m2 = advice("RDYN_" + f[3]);
    // From 180 days of age, a dose in the last 4 hours holds this part back; younger infants get
    // it regardless. At 200 days with a recent dose it is left out, at 100 days it is added. The
    // dose flag counts back from now, so the same code can decode differently later.
    if (f[4] != "0" && (a_input.ageDays < kInfantDays || !a_input.doseInLast4h)) {
        AppendParagraph(m2, advice("RDK_" + f[4]));
        if (f[0] == "30") m2 += text("inject_manual");
    }
    // Comes after the RDYN_ and RDK_ parts are joined so that a marker in either is filled. Field
    // 1 at "13" gives the single 0.5 amount, otherwise the text is the 0.4 amount, " ~ " and the
    // 0.5 amount.
    if (m2.find("[X]") != std::string::npos) {
        const std::string range =
            f[1] == "13" ? dose(AppDataFunc::ReducerDose::GetReducerDose(a_input.weight, 0.5f, 1))
                         : dose(AppDataFunc::ReducerDose::GetReducerDose(a_input.weight, 0.4f, 1)) + " ~ " +
                               dose(AppDataFunc::ReducerDose::GetReducerDose(a_input.weight, 0.5f, 1));
        HString::ReplaceAll(m2, "[X]", range);
    }
    out.reducerInfo = text(a_input.ageDays < kInfantDays ? "RDK_INFO_1" : "RDK_INFO_2");
    if (f[6] != "0") {
        const int ck = StrictInt(f[6]).value_or(0);
        // From 12 years on, only CK_ codes 2 and 7 upwards are shown; a field that is no integer
        // counts as 0 and is left out for them.
        if (!older || ck == 2 || ck >= 7) AppendParagraph(m2, advice("CK_" + f[6]));
    }

    if (f[7] != "0") out.messages[2] = advice("DH_" + f[7]);
    out.showWater = !older;
    // The fourth message follows showWater: from 12 years on it stays empty whatever field 8
    // holds.
    if (f[8] != "0" && !older) out.messages[3] = advice("WM_" + f[8]);
    out.massageInfo = text(a_input.unit == 1 ? "tepid_water_info_F" : "tepid_water_info");
    return out;
}

std::string ResultDecode::WaterAdvice(float a_fWeight, float a_fMeanC, int a_nPos, int a_nAppetite,
                                      int a_nMeal, const std::function<std::string(std::string_view)>& a_text,
                                      const std::function<std::string(float)>& a_doseText) {
    const float basic = AppDataFunc::Water::GetBasicWater(a_fWeight);
    const float extra = AppDataFunc::Water::GetFeverWater(basic, a_fMeanC, 0, a_nPos) +
                        AppDataFunc::Water::GetAppetiteWater(basic, a_nAppetite, a_nMeal);
    const auto text = [&](std::string_view a_key) { return a_text ? a_text(a_key) : std::string(); };
    std::string advice =
        Replaced(text("need_water"), "[n]", a_doseText ? a_doseText(extra) : HString::ToFtoa(extra));
    // With a basic need of 1000, an extra of 350 adds the second text and 250 does not.
    if (extra > basic * 0.3f) advice += text("more_water");
    return advice;
}

}  // namespace vesko
