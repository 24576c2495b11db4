#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/ui/UiTypes.h"
#include "platform/phone/chart/ChartLabelCache.h"
#include "platform/phone/chart/ChartMask.h"
#include "platform/phone/chart/ChartParts.h"

typedef struct _cairo cairo_t;

namespace vesko::phone {

// A text of a chart's drawing with where it lies in the chart's local space (y up): axis labels by axis
// value, value labels by point value, end labels by their line's local y (an end label's box holds its
// colour mark).
struct ChartDrawnLabel {
    enum class Kind { Horizontal, Vertical, Value, End } kind;
    double value;
    std::string text;
    std::string series;  // value and end labels only
    engine::Rect box;
    engine::Color color;  // of the text, tags in the text aside
};

// Everything a chart's drawing reads, copied out of the chart and its parts: plain data, so that it can be
// drawn on any thread while the scene goes on.
struct ChartDrawing {
    struct Axis {
        int mainDivisions = 5;
        float markThickness = 1;
        float markLength = 12;
        std::string suffix;
        bool grid = true;
        engine::Color gridColor;
        engine::Color labelColor;
        float labelFontSize = 24;
        float labelGap = 8;
        std::vector<std::pair<double, std::string>> labels;

        static Axis Of(const ChartAxis& a_axis);
        const std::string* FindLabel(double a_dValue) const;
    };
    struct Values {
        bool on = true;
        std::string suffix;
        int decimals = -1;
        engine::Color backColor;

        static Values Of(const ChartItemLabel& a_label);
        std::string Text(double a_dValue) const { return ChartValueText(a_dValue, decimals, suffix); }
    };

    engine::Rect rect{};  // the chart's rectangle
    engine::Rect plot{};  // the plot inside it
    float leftMargin = 0;
    double horizontalOrigin = 0, horizontalSize = 100;
    double verticalOrigin = 0, verticalSize = 100;
    bool clipOn = false;
    engine::Rect clipRect{};
    std::vector<ChartSeries> series;
    std::optional<Axis> horizontalAxis, verticalAxis;
    std::optional<Values> values;
};

// What a drawing produced besides its pixels: its texts, and the causes of the warnings it has (a cause and
// its line), for the chart to log once each.
struct ChartDrawn {
    std::vector<ChartDrawnLabel> labels;
    std::vector<std::pair<std::string, std::string>> warnings;
};

// Draws the chart into the context, in the chart's local space, with the label cache and the mask of the
// thread it runs on. Drawing order: grid, fills, end labels, lines, points, value labels, axis labels; all
// but the axis labels stay inside the plot (and inside the clipping rectangle when that is on), and value
// labels keep clear of the end labels.
void DrawChart(cairo_t* a_cr, const ChartDrawing& a_drawing, ChartLabelCache& a_labels, ChartMask& a_mask,
               ChartDrawn& a_drawn);

}  // namespace vesko::phone
