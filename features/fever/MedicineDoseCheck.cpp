/*
 * Measures a reducer dose against the others of its day and turns the outcome into an ordered list
 * of questions, which the caller has to ask. ToMl converts a typed amount to millilitres or names
 * a refusal. Questions relies on DailyTotals, which sums the day per family and divides by that
 * family's maximum. Over age 12 the amounts are summed in milligrams, otherwise in millilitres, so
 * sums and maxima have to change unit together.
 */
#include "features/fever/MedicineDoseCheck.h"

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppDataCache.h"
#include "app/core/model/AppDataFunc.h"
#include "framework/core/data/HString.h"

namespace vesko {

namespace {

constexpr const char* kNewestFirst = "order by date desc";

std::string DayText(const DateTime& a_dt) { return HString::ToDateTimeToA(a_dt).substr(0, 10); }

HKeyValueData ReducerRows(AppDataCache& a_cache, const DateTime& a_dtFrom, const DateTime& a_dtTo) {
    return a_cache.GetReducerListCache("TMP", "data_1='0' and " + DiagnosisQuery::Between(a_dtFrom, a_dtTo),
                                       kNewestFirst, true);
}

}  // namespace

// Rows count from 0 and kinds from 1, so kind 3 is found in row 2. A missing row or member gives
// 0.
float MedicineDoseCheck::DailyMaxMg(HKeyValueData a_maxRows, int a_nRow) {
    const HKeyValueDataNode::Ptr row = a_maxRows[a_nRow];
    const HKeyValueDataNode* max = row ? row->FindChild("D_MAX_MG") : nullptr;
    return max ? HString::ToAtof(max->Value()) : 0.f;
}

MedicineDoseCheck::Dose MedicineDoseCheck::ToMl(int a_nShape, int a_nKind, const std::string& a_strDose,
                                                const std::string& a_strUnitDose) {
    if (a_nShape < 1 || a_nShape > 4 || a_nKind < 1 || (a_nShape == 3 && a_nKind == 4))
        return {0, "null_reducer_type"};
    const float typed = HString::ToAtof(a_strDose);
    // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
    if (a_strDose.empty() || !(typed > 0)) return {0, "null_reducer_volume"};
    Dose dose{typed, ""};
    // Half an oz becomes 15 and 1.5 tsp become 7.5; with another unit text the number is taken as
    // millilitres already.
    if (a_nShape == 1) {
        if (a_strUnitDose == "oz")
            dose.ml = typed * 30;
        else if (a_strUnitDose == "tsp")
            dose.ml = typed * 5;
    } else if ((a_nShape == 2 || a_nShape == 3) && a_nKind <= 3) {
        dose.ml = AppDataFunc::MGtoCC(typed, a_nKind);
        if (a_nKind == 1 && dose.ml <= 0) dose.refusal = "volume_lack";
    } else if (a_nShape == 4) {
        dose.ml = AppDataFunc::PILLtoCC(typed);
        if (dose.ml <= 0) dose.refusal = "volume_lack";
    }
    return dose;
}

MedicineDoseCheck::Totals MedicineDoseCheck::DailyTotals(const Entry& a_entry, AppDataCache& a_cache,
                                                         HKeyValueData a_maxRows) {
    Totals t;
    if (a_entry.overAge12) {
        t.max[0] = DailyMaxMg(a_maxRows, 0);
        t.max[1] = DailyMaxMg(a_maxRows, 1);
    } else {
        t.max[0] = AppDataFunc::ReducerDose::GetReducerDose(a_entry.weightKg, 1);
        t.max[1] = AppDataFunc::ReducerDose::GetReducerDose(a_entry.weightKg, 2);
    }
    const auto amount = [&a_entry](float a_fMl, int a_nKind) {
        return a_entry.overAge12 ? AppDataFunc::CCtoMG(a_fMl, a_nKind) : a_fMl;
    };

    const DateTime& d = a_entry.doseTime;
    const DateTime dayStart{d.Year(), d.Month(), d.Day(), 0, 0, 0};
    HKeyValueData rows = ReducerRows(a_cache, dayStart, dayStart.AddDays(1));
    struct Counted {
        float ml;
        int kind;
    };
    // Amounts are gathered first and summed later, because the scale for kind 3 depends on whether
    // the day is mixed, which is known only after the last row.
    std::vector<Counted> counted;
    counted.push_back({a_entry.ml, a_entry.kind});
    t.ibuDexiType = a_entry.kind >= 2 ? a_entry.kind : -1;
    for (int i = 0; i < rows.Count(); ++i) {
        const HKeyValueDataNode::Ptr row = rows[i];
        if (!row) continue;
        // The edited record's new amount is already in the list, so its stored row is left out:
        // changing 5 ml to 7 ml counts 7, not 12.
        if (!a_entry.editedID.empty() && DiagnosisQuery::Member(*row, "_id") == a_entry.editedID) continue;
        const int kind = HString::ToAtoi(DiagnosisQuery::Member(*row, "data_4"), 0);
        if (kind >= 2) {
            if (t.ibuDexiType < 0)
                t.ibuDexiType = kind;
            else if (t.ibuDexiType != kind)
                t.ibuDexiType = kMixed;
        }
        counted.push_back({HString::ToAtof(DiagnosisQuery::Member(*row, "data_2")), kind});
    }

    // A mixed day puts dexibuprofen on the ibuprofen scale, so the family's total is read against one
    // maximum.
    const float dexiScale = t.Mixed() ? DailyMaxMg(a_maxRows, 1) / DailyMaxMg(a_maxRows, 2) : 1.f;
    // If row 1 held 1200 and row 2 held 600, the scale would be 2, and 150 of kind 3 would count
    // as 300 on a mixed day.
    for (const Counted& c : counted) {
        float value = amount(c.ml, c.kind);
        if (c.kind == 3) value *= dexiScale;
        t.cur[Family(c.kind)] += value;
    }
    // A day with a single kind is read against that kind's own row, so kind 3 alone replaces the
    // row 1 default with row 2.
    if (a_entry.overAge12 && t.ibuDexiType >= 1 && t.ibuDexiType <= 9)
        t.max[1] = DailyMaxMg(a_maxRows, t.ibuDexiType - 1);
    for (int f = 0; f < 2; ++f) t.percent[f] = t.cur[f] / t.max[f];
    return t;
}

std::vector<MedicineDoseCheck::Question> MedicineDoseCheck::Questions(const Entry& a_entry,
                                                                      AppDataCache& a_cache,
                                                                      HKeyValueData a_maxRows) {
    std::vector<Question> out;
    // At 100 days kind 2 raises both age questions and kind 1 just the first; at 150 days kind 2
    // raises the second alone. An unknown age raises neither.
    if (a_entry.ageDays && *a_entry.ageDays <= 120) out.push_back({"under_120_reducer", std::nullopt});
    if (a_entry.ageDays && *a_entry.ageDays <= 180 && a_entry.kind != 1)
        out.push_back({"under_180_reducer", std::nullopt});

    const Totals t = DailyTotals(a_entry, a_cache, a_maxRows);
    const int family = Family(a_entry.kind);
    // The share is a fraction, so a day that exactly reaches the maximum passes. Doses entered for
    // another day are not asked about.
    if (DayText(a_entry.doseTime) == DayText(a_entry.now) && t.percent[family] > 1)
        out.push_back({family == 0 ? "volume_over_1" : "volume_over_2", std::nullopt});

    if (!a_entry.editedID.empty()) return out;
    HKeyValueData recent = ReducerRows(a_cache, a_entry.doseTime.AddHours(-4), a_entry.doseTime);
    for (int i = 0; i < recent.Count(); ++i) {
        const HKeyValueDataNode::Ptr row = recent[i];
        if (!row || Family(HString::ToAtoi(DiagnosisQuery::Member(*row, "data_4"), 0)) != family) continue;
        // This dose is already in the sum, so the allowance is what remains after it: 20 less 15
        // leaves 5, while 20 less 23 gives -3 and selects the "_2" wording.
        const float allowance = t.max[family] - t.cur[family];
        std::string key = family == 0 ? "cross_reducer_warning_1" : "cross_reducer_warning_2";
        if (allowance < 0) key += "_2";
        if (t.Mixed()) key += "_mix";
        out.push_back({key, allowance});
        // One earlier dose of the family is enough; more would repeat the same question.
        break;
    }
    return out;
}

}  // namespace vesko
