#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace vesko::engine {
template <class T>
class KindBuilder;
}

namespace vesko::phone {

class Chart;

// The chart's own number labels: at most six significant digits, no trailing zeros, never "-0".
std::string ChartNumber(double a_dValue);
// A value text: a fixed number of decimals when a_nDecimals is 0 or more (else the chart's own number), then
// the suffix.
std::string ChartValueText(double a_dValue, int a_nDecimals, const std::string& a_strSuffix);

// One point of a series; NaN or infinite coordinates are kept but never drawn.
struct ChartPoint {
    double x = 0;
    double y = 0;
};

enum class ChartPointShape { None = 0, Circle = 1, Square = 2 };

// How a series looks.
struct ChartStyle {
    engine::Color lineColor{0.2f, 0.4f, 0.8f, 1};
    float lineWidth = 3;
    ChartPointShape pointShape = ChartPointShape::Circle;
    float pointSize = 12;
    engine::Color pointColor{0.2f, 0.4f, 0.8f, 1};
    bool fillUnder = false;
    engine::Color fillColor{0.2f, 0.4f, 0.8f, 0.25f};
    engine::Color labelColor{0.2f, 0.2f, 0.2f, 1};
    float labelFontSize = 24;
};

// One named series of a chart: its style, its points and its switch for value texts.
struct ChartSeries {
    std::string name;
    ChartStyle style;
    std::vector<ChartPoint> points;
    bool valueTextOn = true;
    // Drawn inside the plot at the window's right end, beside the series there (engine tags read); none
    // when empty.
    std::string endLabel;
};

// The style of a named series; the template puts one on a child of the chart per series it styles.
class ChartCategory : public engine::Component {
public:
    std::string CategoryName;
    engine::Color LineColor{0.2f, 0.4f, 0.8f, 1};
    float LineWidth = 3;
    ChartPointShape PointShape = ChartPointShape::Circle;
    float PointSize = 12;
    engine::Color PointColor{0.2f, 0.4f, 0.8f, 1};
    bool FillUnder = false;
    engine::Color FillColor{0.2f, 0.4f, 0.8f, 0.25f};
    engine::Color LabelColor{0.2f, 0.2f, 0.2f, 1};
    float LabelFontSize = 24;

    ChartStyle Style() const {
        return {LineColor, LineWidth, PointShape, PointSize,    PointColor,
                FillUnder, FillColor, LabelColor, LabelFontSize};
    }
};

// An axis of a chart: its main divisions (grid lines, marks and the chart's own number labels), a suffix
// for those labels, and the caller's labels by axis value, which replace the own label at that value (an
// empty text hides it) or add one where no division lies. Values match within 1e-6, so a value set as a
// float still finds its label. The horizontal and the vertical axis are two kinds on the chart's object.
class ChartAxis : public engine::Component {
public:
    static constexpr double kValueTolerance = 1e-6;

    int MainDivisions = 5;
    float MarkThickness = 1;
    float MarkLength = 12;
    std::string Suffix;
    bool Grid = true;
    engine::Color GridColor = engine::Color{0.85f, 0.85f, 0.85f, 1};
    engine::Color LabelColor = engine::Color{0.3f, 0.3f, 0.3f, 1};
    float LabelFontSize = 24;
    // Between the plot's edge and the labels.
    float LabelGap = 8;

    void SetMainDivisions(int a_n);
    void SetMarkThickness(float a_f);
    void SetSuffix(std::string a_strSuffix);
    // The label drawn at the value instead of the chart's own (an empty text: none there).
    void SetLabel(double a_dValue, std::string a_strText);
    void ClearLabels();
    const std::vector<std::pair<double, std::string>>& labels() const { return m_labels; }
    // The caller's label at that value, or none.
    const std::string* FindLabel(double a_dValue) const;

    static void DescribeKind(engine::KindBuilder<ChartAxis>& a_b);

protected:
    ChartAxis() = default;
    ChartAxis(const ChartAxis&) = default;

private:
    void Changed();
    std::vector<std::pair<double, std::string>> m_labels;
};

class ChartHorizontalAxis final : public ChartAxis {};
class ChartVerticalAxis final : public ChartAxis {};

// The value texts beside the points of a chart: on or off for the whole chart (series can switch theirs off
// too), with a suffix after the number ("cc", "ml"), a fixed number of decimals when Decimals is 0 or more
// (else the chart's own number), and a backing behind each text so that no line runs through it.
class ChartItemLabel : public engine::Component {
public:
    bool On = true;
    std::string Suffix;
    int Decimals = -1;
    engine::Color BackColor{1, 1, 1, 0};

    void SetOn(bool a_bOn);
    void SetSuffix(std::string a_strSuffix);
    void SetDecimals(int a_nDecimals);
    // The text of a value as drawn, suffix included.
    std::string Text(double a_dValue) const;

private:
    void Changed();
};

}  // namespace vesko::phone
