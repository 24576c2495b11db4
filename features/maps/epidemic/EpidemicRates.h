#pragma once

#include <string>

#include "framework/core/data/HKeyValueData.h"

// The disease-trend figures of the server's weekly counts: shares, change, ranking per mode and their texts.
namespace vesko::epidemic {

// Mode 0 ranks by the current week's share, mode 1 by its change against the week before.
constexpr int kModeFrequency = 0;
constexpr int kModeIncrease = 1;
// Disease numbers above this are not diseases of the ranking.
constexpr int kMaxDiseaseNumber = 9998;
// The change of a row that has nothing to compare.
constexpr float kNoComparison = -1e8f;
// The full-width percent sign of the value texts.
inline constexpr const char* kPercent = "％";

// Drops the rows above kMaxDiseaseNumber and those without a number, then gives every row its shares of the
// four weekly totals ("rate_weekago_1" .. "rate_weekago_4", NaN for a week whose total is 0) and its change
// "rate_incdec", all as float text.
void ComputeRates(HKeyValueData& a_rows);

// Sorts the rows (stable, descending) by the mode's figure and answers how many leading rows qualify.
int SortForMode(HKeyValueData& a_rows, int a_nMode);
// Whether the row belongs to the mode's ranking.
bool Qualifies(HKeyValueDataNode& a_row, int a_nMode);

// Rounded to two decimals, halves to even; a value that is not a finite number stays as it is.
double Round2(double a_dValue);
// Round2 in general form without trailing zeros ("12.5", "3", "0.12");
// "-" for a value that is not a number or is infinite.
std::string Round2Text(double a_dValue);
// Round2Text + "％", or "-" alone where there is no number to show.
std::string PercentText(double a_dValue);

// The name in a "diagnosis_" text: up to the first "_", or the whole text without one.
std::string NamePart(const std::string& a_strText);
// The disease's name: NamePart of its "diagnosis_" text ("" for a missing key).
std::string DiseaseName(HKeyValueDataNode& a_row);
std::string DiseaseInfo(HKeyValueDataNode& a_row);

// A list row's value text and its sprite (0 rise, 1 fall, -1 hidden) in the mode.
struct RowValue {
    std::string text;
    int sprite = -1;
};
RowValue ValueOf(HKeyValueDataNode& a_row, int a_nMode);
// The popup's change text: "(New)", or "(" + "week_ago" + " " + arrow + change + "％)".
std::string ChangeText(HKeyValueDataNode& a_row);

}  // namespace vesko::epidemic
