/*
 * Turns axis and value numbers into the text a chart prints, and holds the setters of the
 * components that describe a chart's axes and value texts. A setter stores its value and then
 * calls Changed, which marks the Chart on the same object dirty; a field written directly skips
 * that step. The registrations at the end list the fields by name for the engine.
 */
#include "platform/phone/chart/ChartParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/phone/chart/Chart.h"

namespace vesko::phone {

namespace {

// A part whose object carries no Chart keeps its new value and marks nothing.
void MarkChartDirty(const engine::Component& a_part) {
    if (Chart* chart = a_part.object().GetComponent<Chart>()) chart->MarkDirty();
}

}  // namespace

std::string ChartNumber(double a_dValue) {
    // Catches negative zero and the remains of float arithmetic: 0.3 - 0.1 * 3 gives about
    // -5.6e-17 and prints as "0".
    if (std::fabs(a_dValue) < 1e-9) return "0";
    char buf[32];
    // Six significant digits turn 0.1 + 0.2 into "0.3" and 1234567 into "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%.6g", a_dValue);
    return buf;
}

std::string ChartValueText(double a_dValue, int a_nDecimals, const std::string& a_strSuffix) {
    if (a_nDecimals < 0) return ChartNumber(a_dValue) + a_strSuffix;
    char buf[48];
    // Decimals are capped at six: 2.5 with two gives "2.50", with nine "2.500000".
    std::snprintf(buf, sizeof buf, "%.*f", std::min(a_nDecimals, 6), a_dValue);
    std::string text = buf;
    // A value that rounds to zero reads "0.0", never "-0.0".
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text + a_strSuffix;
}

void ChartAxis::Changed() { MarkChartDirty(*this); }

void ChartAxis::SetMainDivisions(int a_n) {
    MainDivisions = a_n;
    Changed();
}

void ChartAxis::SetMarkThickness(float a_f) {
    MarkThickness = a_f;
    Changed();
}

void ChartAxis::SetSuffix(std::string a_strSuffix) {
    Suffix = std::move(a_strSuffix);
    Changed();
}

void ChartAxis::SetLabel(double a_dValue, std::string a_strText) {
    // A NaN or infinite value would never match in the comparison below, so setting it twice would
    // add two entries.
    if (!std::isfinite(a_dValue)) return;
    for (auto& [value, text] : m_labels) {
        // The first label within the tolerance is replaced where it stands, so 0.1f finds the
        // label set at 0.1.
        if (std::fabs(value - a_dValue) <= kValueTolerance) {
            text = std::move(a_strText);
            Changed();
            return;
        }
    }
    // Labels stay in the order they were first set, not sorted by value.
    m_labels.emplace_back(a_dValue, std::move(a_strText));
    Changed();
}

void ChartAxis::ClearLabels() {
    if (m_labels.empty()) return;
    m_labels.clear();
    Changed();
}

// The pointer leads into m_labels, so use it before the next SetLabel or ClearLabels. An empty
// text comes back as a valid pointer, which tells a hidden label from none.
const std::string* ChartAxis::FindLabel(double a_dValue) const {
    for (const auto& [value, text] : m_labels)
        if (std::fabs(value - a_dValue) <= kValueTolerance) return &text;
    return nullptr;
}

// The caller's labels are not among the described fields; they come in through SetLabel.
void ChartAxis::DescribeKind(engine::KindBuilder<ChartAxis>& a_b) {
    a_b.Field("MainDivisions", &ChartAxis::MainDivisions)
        .Field("MarkThickness", &ChartAxis::MarkThickness)
        .Field("MarkLength", &ChartAxis::MarkLength)
        .Field("Suffix", &ChartAxis::Suffix)
        .Field("Grid", &ChartAxis::Grid)
        .Field("GridColor", &ChartAxis::GridColor)
        .Field("LabelColor", &ChartAxis::LabelColor)
        .Field("LabelFontSize", &ChartAxis::LabelFontSize)
        .Field("LabelGap", &ChartAxis::LabelGap);
}

void ChartItemLabel::Changed() { MarkChartDirty(*this); }

void ChartItemLabel::SetOn(bool a_bOn) {
    // Setting the same state again does not mark the chart dirty.
    if (On == a_bOn) return;
    On = a_bOn;
    Changed();
}

void ChartItemLabel::SetSuffix(std::string a_strSuffix) {
    Suffix = std::move(a_strSuffix);
    Changed();
}

void ChartItemLabel::SetDecimals(int a_nDecimals) {
    if (Decimals == a_nDecimals) return;
    Decimals = a_nDecimals;
    Changed();
}

std::string ChartItemLabel::Text(double a_dValue) const { return ChartValueText(a_dValue, Decimals, Suffix); }

VESKO_ENUM(ChartPointShape, {"None", ChartPointShape::None}, {"Circle", ChartPointShape::Circle},
           {"Square", ChartPointShape::Square});
VESKO_COMPONENT(ChartCategory, .Field("CategoryName", &ChartCategory::CategoryName)
                                   .Field("LineColor", &ChartCategory::LineColor)
                                   .Field("LineWidth", &ChartCategory::LineWidth)
                                   .Field("PointShape", &ChartCategory::PointShape)
                                   .Field("PointSize", &ChartCategory::PointSize)
                                   .Field("PointColor", &ChartCategory::PointColor)
                                   .Field("FillUnder", &ChartCategory::FillUnder)
                                   .Field("FillColor", &ChartCategory::FillColor)
                                   .Field("LabelColor", &ChartCategory::LabelColor)
                                   .Field("LabelFontSize", &ChartCategory::LabelFontSize));
VESKO_COMPONENT(ChartAxis);
// Both axis kinds name ChartAxis as their base instead of listing its fields again.
VESKO_COMPONENT(ChartHorizontalAxis, .Base<ChartAxis>());
VESKO_COMPONENT(ChartVerticalAxis, .Base<ChartAxis>());
VESKO_COMPONENT(ChartItemLabel, .Field("On", &ChartItemLabel::On)
                                    .Field("Suffix", &ChartItemLabel::Suffix)
                                    .Field("Decimals", &ChartItemLabel::Decimals)
                                    .Field("BackColor", &ChartItemLabel::BackColor));

}  // namespace vesko::phone
