/*
 * Turns weekly case counts per disease into shares, a change against the week before and the texts
 * that show them. ComputeRates has to run first: it removes rows outside the ranking and stores
 * its figures in the rows, where the sorting, the qualifying test and the value texts read them
 * back. The texts also look at the raw counts, because the stored change alone cannot tell a new
 * disease from a rising one.
 */
#include "features/maps/epidemic/EpidemicRates.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"

namespace vesko::epidemic {

namespace {

// Both lists share one index: 0 is the current week, 1 the week before, up to 3 for the oldest.
constexpr std::array<const char*, 4> kCounts{"weekago_1", "weekago_2", "weekago_3", "weekago_4"};
constexpr std::array<const char*, 4> kShares{"rate_weekago_1", "rate_weekago_2", "rate_weekago_3",
                                             "rate_weekago_4"};

int CountOf(HKeyValueDataNode& a_row, int a_nWeek) {
    const HKeyValueDataNode* count = a_row.FindChild(kCounts[static_cast<size_t>(a_nWeek)]);
    return count ? count->ValueInt() : 0;
}

// Shares of 3 and 2 give 3 / 2 * 100 - 100 = 50. With nothing in the week before, the current
// share itself stands in for the change. Two zeros or a NaN share fall through to kNoComparison.
float ChangeOf(float a_r1, float a_r2) {
    if (a_r1 > 0 && a_r2 > 0) return a_r1 / a_r2 * 100.0f - 100.0f;
    if (a_r1 == 0 && a_r2 > 0) return -100.0f;
    if (a_r1 > 0 && a_r2 == 0) return a_r1;
    return kNoComparison;
}

}  // namespace

void ComputeRates(HKeyValueData& a_rows) {
    std::array<std::int64_t, 4> totals{};
    // Runs backwards because RemoveAt shifts the rows behind i, which have been visited by then.
    // Dropped rows never reach the totals, so the shares relate to the kept diseases only.
    for (int i = a_rows.Count() - 1; i >= 0; --i) {
        HKeyValueData::NodePtr row = a_rows[i];
        const HKeyValueDataNode* number = row ? row->FindChild("dzNum") : nullptr;
        if (!number || number->ValueInt() > kMaxDiseaseNumber) {
            a_rows.RemoveAt(i);
            continue;
        }
        for (int k = 0; k < 4; ++k) totals[static_cast<size_t>(k)] += CountOf(*row, k);
    }
    // Needs its own pass, since the totals are complete only after the first one. A count of 30 in
    // a week of 120 gives a share of 25.
    for (int i = 0; i < a_rows.Count(); ++i) {
        HKeyValueData::NodePtr row = a_rows[i];
        if (!row) continue;
        for (int k = 0; k < 4; ++k) {
            const std::int64_t total = totals[static_cast<size_t>(k)];
            // A week without any case has no shares: NaN fails every comparison of the ranking.
            const float share =
                total == 0 ? std::numeric_limits<float>::quiet_NaN()
                           : static_cast<float>(CountOf(*row, k)) / static_cast<float>(total) * 100.0f;
            (*row)[kShares[static_cast<size_t>(k)]].SetValueFloat(share);
        }
        // Read back from the stored text, so the change is that of the shares the screens show.
        const float r1 = (*row)[kShares[0]].ValueFloat();
        const float r2 = (*row)[kShares[1]].ValueFloat();
        (*row)["rate_incdec"].SetValueFloat(ChangeOf(r1, r2));
    }
}

// A disease that fell to no cases has a change of exactly -100 and still belongs to the increase
// ranking; kNoComparison lies far below and fails.
bool Qualifies(HKeyValueDataNode& a_row, int a_nMode) {
    if (a_nMode == kModeIncrease) return a_row["rate_incdec"].ValueDouble() >= -100.0;
    return a_row[kShares[0]].ValueDouble() > 0;
}

int SortForMode(HKeyValueData& a_rows, int a_nMode) {
    // Sorts by the same figure that Qualifies tests, so the rows that pass stand in front and
    // their count marks where the ranking ends.
    a_rows.SortAsDecimal(a_nMode == kModeIncrease ? "rate_incdec" : kShares[0], true);
    int count = 0;
    for (int i = 0; i < a_rows.Count(); ++i) {
        HKeyValueData::NodePtr row = a_rows[i];
        if (row && Qualifies(*row, a_nMode)) ++count;
    }
    return count;
}

double Round2(double a_dValue) {
    // 0.125 becomes 12.5, then 12 and so 0.12, while 0.375 becomes 0.38.
    if (!std::isfinite(a_dValue)) return a_dValue;
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(a_dValue * 100.0) / 100.0;
    return rounded == 0 ? 0 : rounded;  // no "-0"
}

std::string Round2Text(double a_dValue) {
    if (!std::isfinite(a_dValue)) return "-";
    return HString::ToDtoa(Round2(a_dValue));
}

std::string PercentText(double a_dValue) {
    if (!std::isfinite(a_dValue)) return "-";
    return Round2Text(a_dValue) + kPercent;
}

std::string NamePart(const std::string& a_strText) { return a_strText.substr(0, a_strText.find('_')); }

std::string DiseaseName(HKeyValueDataNode& a_row) {
    return NamePart(Language::GetString("diagnosis_" + std::to_string(a_row["dzNum"].ValueInt())));
}

std::string DiseaseInfo(HKeyValueDataNode& a_row) {
    return Language::GetString("diagnosis_msg_" + std::to_string(a_row["dzNum"].ValueInt()));
}

RowValue ValueOf(HKeyValueDataNode& a_row, int a_nMode) {
    if (a_nMode != kModeIncrease) return {PercentText(a_row[kShares[0]].ValueFloat()), -1};
    // The counts are tested before the change is read: without cases in the week before,
    // "rate_incdec" holds a share or kNoComparison, neither of which is a percentage of change.
    if (CountOf(a_row, 1) == 0) return {"New", -1};
    if (CountOf(a_row, 0) == 0) return {std::string("-100") + kPercent, 1};
    const float change = a_row["rate_incdec"].ValueFloat();
    return {PercentText(change), change > 0 ? 0 : (change < 0 ? 1 : -1)};
}

std::string ChangeText(HKeyValueDataNode& a_row) {
    if (CountOf(a_row, 1) == 0) return "(New)";
    // No test for an empty current week is needed, as its change is already -100 and gets the
    // falling arrow.
    const float change = a_row["rate_incdec"].ValueFloat();
    const char* arrow = change > 0 ? "▲" : (change < 0 ? "▼" : "");
    return "(" + Language::GetString("week_ago") + " " + arrow + PercentText(change) + ")";
}

}  // namespace vesko::epidemic
