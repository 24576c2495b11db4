#include "platform/phone/chart/ChartDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vesko::phone {

using engine::Color;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool Finite(const ChartPoint& a_p) { return std::isfinite(a_p.x) && std::isfinite(a_p.y); }

void SetSource(cairo_t* a_cr, Color a_c) { cairo_set_source_rgba(a_cr, a_c.r, a_c.g, a_c.b, a_c.a); }

enum class Anchor { RightMiddle, TopCenter, BottomCenter, BottomRight, TopRight };

// Where a label of that size lies with its anchor point at (x, y) in the chart's y-up space.
Rect LabelBox(Vec2 a_size, float a_x, float a_y, Anchor a_anchor) {
    float left = a_x, top = a_y;
    switch (a_anchor) {
        case Anchor::RightMiddle:
            left = a_x - a_size.x;
            top = a_y + a_size.y / 2;
            break;
        case Anchor::TopCenter:
            left = a_x - a_size.x / 2;
            top = a_y;
            break;
        case Anchor::BottomCenter:
            left = a_x - a_size.x / 2;
            top = a_y + a_size.y;
            break;
        case Anchor::BottomRight:
            left = a_x - a_size.x;
            top = a_y + a_size.y;
            break;
        case Anchor::TopRight:
            left = a_x - a_size.x;
            top = a_y;
            break;
    }
    return {left, top - a_size.y, a_size.x, a_size.y};
}

// Draws a label with its anchor point at (x, y) in the chart's y-up space; answers where it lies.
Rect DrawLabel(cairo_t* a_cr, ChartLabelCache& a_cache, const ChartLabelCache::Label& a_label, Color a_color,
               float a_x, float a_y, Anchor a_anchor) {
    const Rect box = LabelBox(a_label.size, a_x, a_y, a_anchor);
    const float left = box.x, top = box.yMax();
    cairo_save(a_cr);
    cairo_translate(a_cr, left, top);
    cairo_scale(a_cr, 1, -1);
    SetSource(a_cr, a_color);
    a_cache.Show(a_cr, a_label);
    cairo_restore(a_cr);
    return box;
}

// Boxes already drawn or kept clear, in square cells, so that a chart of thousands of points asks only the
// boxes near a label.
class BoxGrid {
public:
    void Add(const Rect& a_box) {
        ForCells(a_box, [&](int64_t a_cell) {
            m_cells[a_cell].push_back(a_box);
            return false;
        });
    }
    bool Hits(const Rect& a_box) const {
        return ForCells(a_box, [&](int64_t a_cell) {
            const auto it = m_cells.find(a_cell);
            if (it == m_cells.end()) return false;
            for (const Rect& b : it->second)
                if (a_box.x < b.xMax() && b.x < a_box.xMax() && a_box.y < b.yMax() && b.y < a_box.yMax())
                    return true;
            return false;
        });
    }

private:
    static constexpr float kCell = 64;
    template <class F>
    static bool ForCells(const Rect& a_box, F a_f) {
        const auto cell = [](float a_v) { return static_cast<int64_t>(std::floor(a_v / kCell)); };
        for (int64_t cx = cell(a_box.x); cx <= cell(a_box.xMax()); ++cx)
            for (int64_t cy = cell(a_box.y); cy <= cell(a_box.yMax()); ++cy)
                if (a_f((cx << 32) ^ (cy & 0xFFFFFFFF))) return true;
        return false;
    }
    std::unordered_map<int64_t, std::vector<Rect>> m_cells;
};

// A series' value at x, between the points on either side of it; its last point when none lie on both
// sides; none without a finite point.
std::optional<double> ValueAt(const ChartSeries& a_series, double a_dX) {
    std::optional<double> last;
    const ChartPoint* before = nullptr;
    for (const ChartPoint& p : a_series.points) {
        if (!Finite(p)) continue;
        if (before && ((before->x <= a_dX && p.x >= a_dX) || (before->x >= a_dX && p.x <= a_dX))) {
            if (p.x == before->x) return p.y;
            return before->y + (p.y - before->y) * (a_dX - before->x) / (p.x - before->x);
        }
        before = &p;
        last = p.y;
    }
    return last;
}

// The values of an axis's main divisions over a window; none for a division count below 1.
std::vector<double> Divisions(const ChartDrawing::Axis* a_axis, double a_dOrigin, double a_dSize) {
    std::vector<double> values;
    if (!a_axis || a_axis->mainDivisions < 1) return values;
    for (int i = 0; i <= a_axis->mainDivisions; ++i)
        values.push_back(a_dOrigin + a_dSize * static_cast<double>(i) / a_axis->mainDivisions);
    return values;
}

bool Near(double a_a, double a_b) { return std::fabs(a_a - a_b) <= ChartAxis::kValueTolerance; }

// Where a point of the chart's local space lies in device pixels.
ChartMask::Point ToDevice(const cairo_matrix_t& a_m, Vec2 a_at) {
    double x = a_at.x, y = a_at.y;
    cairo_matrix_transform_point(&a_m, &x, &y);
    return {x, y};
}

// One drawing of a chart: its data, the caches of the thread it runs on, and what it reports.
class Drawer {
public:
    using Axis = ChartDrawing::Axis;
    Drawer(const ChartDrawing& a_drawing, ChartLabelCache& a_labels, ChartMask& a_mask, ChartDrawn& a_drawn)
        : m_d(a_drawing), m_labels(a_labels), m_mask(a_mask), m_drawn(a_drawn) {}
    void Draw(cairo_t* a_cr);

private:
    // Grid lines at the divisions, inside the plot.
    void DrawGrid(cairo_t* a_cr, const Rect& a_plot, const Axis* a_axis, const std::vector<double>& a_divs,
                  bool a_bVertical);
    // The series inside the plot, and inside the clipping rectangle when it is on: fills, end labels, lines,
    // marks and value labels.
    void DrawSeries(cairo_t* a_cr, const Rect& a_plot);
    void DrawFills(cairo_t* a_cr, const Rect& a_plot);
    void DrawLines(cairo_t* a_cr, const Rect& a_plot);
    void DrawPoints(cairo_t* a_cr, const Rect& a_plot, const ChartSeries& a_series);
    // Where the value labels go, before anything is drawn, so that the end labels can keep clear of them.
    void PlaceValueLabels(const Rect& a_plot, const ChartDrawing::Values& a_values);
    void DrawValueLabels(cairo_t* a_cr, const ChartDrawing::Values& a_values);
    void DrawEndLabels(cairo_t* a_cr, const Rect& a_plot);
    // The half size of a series' marks as the labels keep clear of them.
    static float MarkHalf(const ChartSeries& a_series) {
        return a_series.style.pointShape == ChartPointShape::None
                   ? 2
                   : static_cast<float>(a_series.style.pointSize / 2);
    }
    // An axis's marks and labels in the margin beside the plot: its divisions', then the caller's between
    // them.
    void DrawAxisLabels(cairo_t* a_cr, const Rect& a_plot, const Axis* a_axis,
                        const std::vector<double>& a_divs, bool a_bVertical);
    Vec2 ToLocal(const Rect& a_plot, double a_dX, double a_dY) const {
        return {
            static_cast<float>(a_plot.x + (a_dX - m_d.horizontalOrigin) / m_d.horizontalSize * a_plot.width),
            static_cast<float>(a_plot.y + (a_dY - m_d.verticalOrigin) / m_d.verticalSize * a_plot.height)};
    }
    void LogOnce(const char* a_szCause, const char* a_szLine) {
        for (const auto& [cause, line] : m_drawn.warnings)
            if (cause == a_szCause) return;
        m_drawn.warnings.emplace_back(a_szCause, a_szLine);
    }

    // A value label's place: its point's value and text, the text's anchor point and its backing's box.
    struct PlacedValue {
        const ChartSeries* series;
        double value;
        std::string text;
        const ChartLabelCache::Label* label;
        Vec2 at;
        Anchor anchor;
        Rect backing;
    };

    const ChartDrawing& m_d;
    ChartLabelCache& m_labels;
    ChartMask& m_mask;
    ChartDrawn& m_drawn;
    std::vector<PlacedValue> m_values;
};

void Drawer::Draw(cairo_t* a_cr) {
    m_drawn.labels.clear();
    const Rect plot = m_d.plot;
    if (!(m_d.horizontalSize > 0) || !(m_d.verticalSize > 0) || plot.width <= 0 || plot.height <= 0) {
        LogOnce("window", "an empty view window or plot draws nothing");
        return;
    }
    const Axis* hAxis = m_d.horizontalAxis ? &*m_d.horizontalAxis : nullptr;
    const Axis* vAxis = m_d.verticalAxis ? &*m_d.verticalAxis : nullptr;
    for (const Axis* axis : {hAxis, vAxis})
        if (axis && axis->mainDivisions < 1)
            LogOnce("divisions", "an axis without divisions draws no own labels");
    const std::vector<double> hDivs = Divisions(hAxis, m_d.horizontalOrigin, m_d.horizontalSize);
    const std::vector<double> vDivs = Divisions(vAxis, m_d.verticalOrigin, m_d.verticalSize);

    DrawGrid(a_cr, plot, hAxis, hDivs, false);
    DrawGrid(a_cr, plot, vAxis, vDivs, true);
    DrawSeries(a_cr, plot);

    // Marks and labels sit in the margins, inside the chart's own rectangle.
    cairo_save(a_cr);
    cairo_rectangle(a_cr, m_d.rect.x, m_d.rect.y, m_d.rect.width, m_d.rect.height);
    cairo_clip(a_cr);
    DrawAxisLabels(a_cr, plot, hAxis, hDivs, false);
    DrawAxisLabels(a_cr, plot, vAxis, vDivs, true);
    cairo_restore(a_cr);
    m_labels.EndDrawing();
}

void Drawer::DrawGrid(cairo_t* a_cr, const Rect& a_plot, const Axis* a_axis,
                      const std::vector<double>& a_divs, bool a_bVertical) {
    if (!a_axis || !a_axis->grid || a_axis->markThickness <= 0) return;
    SetSource(a_cr, a_axis->gridColor);
    cairo_set_line_width(a_cr, a_axis->markThickness);
    for (double v : a_divs) {
        if (a_bVertical) {
            const float y = ToLocal(a_plot, m_d.horizontalOrigin, v).y;
            cairo_move_to(a_cr, a_plot.x, y);
            cairo_line_to(a_cr, a_plot.xMax(), y);
        } else {
            const float x = ToLocal(a_plot, v, m_d.verticalOrigin).x;
            cairo_move_to(a_cr, x, a_plot.y);
            cairo_line_to(a_cr, x, a_plot.yMax());
        }
    }
    cairo_stroke(a_cr);
}

void Drawer::DrawSeries(cairo_t* a_cr, const Rect& a_plot) {
    cairo_save(a_cr);
    cairo_rectangle(a_cr, a_plot.x, a_plot.y, a_plot.width, a_plot.height);
    cairo_clip(a_cr);
    if (m_d.clipOn) {
        cairo_rectangle(a_cr, m_d.clipRect.x, m_d.clipRect.y, m_d.clipRect.width, m_d.clipRect.height);
        cairo_clip(a_cr);
    }
    const bool values = m_d.values && m_d.values->on;
    if (values) PlaceValueLabels(a_plot, *m_d.values);
    DrawFills(a_cr, a_plot);
    DrawEndLabels(a_cr, a_plot);
    DrawLines(a_cr, a_plot);
    for (const ChartSeries& s : m_d.series) {
        if (s.style.pointShape == ChartPointShape::None || !(s.style.pointSize > 0)) continue;
        DrawPoints(a_cr, a_plot, s);
    }
    m_mask.Flush(a_cr);
    if (values) DrawValueLabels(a_cr, *m_d.values);
    cairo_restore(a_cr);
}

void Drawer::DrawFills(cairo_t* a_cr, const Rect& a_plot) {
    for (const ChartSeries& s : m_d.series) {
        if (!s.style.fillUnder) continue;
        bool open = false;
        Vec2 first{}, last{};
        auto close = [&] {
            if (!open) return;
            cairo_line_to(a_cr, last.x, a_plot.y);
            cairo_line_to(a_cr, first.x, a_plot.y);
            cairo_close_path(a_cr);
            open = false;
        };
        for (const ChartPoint& p : s.points) {
            if (!Finite(p)) {
                close();
                continue;
            }
            last = ToLocal(a_plot, p.x, p.y);
            if (!open) {
                first = last;
                cairo_move_to(a_cr, last.x, last.y);
                open = true;
            } else {
                cairo_line_to(a_cr, last.x, last.y);
            }
        }
        close();
        SetSource(a_cr, s.style.fillColor);
        cairo_fill(a_cr);
    }
}

void Drawer::DrawLines(cairo_t* a_cr, const Rect& a_plot) {
    // Lines go into the mask in device pixels; the marks join them there before the mask is flushed.
    cairo_matrix_t toDevice;
    cairo_get_matrix(a_cr, &toDevice);
    m_mask.Begin(a_cr);
    std::vector<ChartMask::Point> at;
    for (const ChartSeries& s : m_d.series) {
        if (!(s.style.lineWidth > 0)) continue;
        at.clear();
        for (const ChartPoint& p : s.points)
            at.push_back(Finite(p) ? ToDevice(toDevice, ToLocal(a_plot, p.x, p.y))
                                   : ChartMask::Point{kNaN, kNaN});
        const double scale =
            std::sqrt(std::hypot(toDevice.xx, toDevice.yx) * std::hypot(toDevice.xy, toDevice.yy));
        m_mask.Use(a_cr, s.style.lineColor, true);
        m_mask.AddLine(at, s.style.lineWidth * scale, s.style.lineColor.a);
    }
}

void Drawer::PlaceValueLabels(const Rect& a_plot, const ChartDrawing::Values& a_values) {
    // A series of thousands of points holds few values: each value's text and label are found once.
    struct Shown {
        std::string text;
        const ChartLabelCache::Label* label;
    };
    std::unordered_map<uint64_t, Shown> shown;
    // Readings close together (every half hour through a night) would put labels over each other and over
    // the neighbouring marks: a label goes over its point, else under it, shifted inside the plot, and is
    // left out when neither place is free.
    BoxGrid taken;
    for (const ChartSeries& s : m_d.series) {
        const float half = MarkHalf(s);
        for (const ChartPoint& p : s.points)
            if (Finite(p)) {
                const Vec2 at = ToLocal(a_plot, p.x, p.y);
                taken.Add({at.x - half, at.y - half, 2 * half, 2 * half});
            }
    }
    for (const ChartSeries& s : m_d.series) {
        if (!s.valueTextOn) continue;
        shown.clear();
        const float gap = static_cast<float>(s.style.pointSize / 2 + 4);
        for (const ChartPoint& p : s.points) {
            if (!Finite(p)) continue;
            const Vec2 at = ToLocal(a_plot, p.x, p.y);
            auto [it, added] = shown.try_emplace(std::bit_cast<uint64_t>(p.y));
            if (added) {
                it->second.text = a_values.Text(p.y);
                it->second.label = &m_labels.Get(it->second.text, s.style.labelFontSize);
            }
            const ChartLabelCache::Label& label = *it->second.label;
            for (const auto& [y, anchor] :
                 {std::pair{at.y + gap, Anchor::BottomCenter}, {at.y - gap, Anchor::TopCenter}}) {
                Rect box = LabelBox(label.size, at.x, y, anchor);
                // The backing is a little wider than the text.
                box = {box.x - 4, box.y, box.width + 8, box.height};
                float shift = 0;
                if (box.x < a_plot.x) shift = a_plot.x - box.x;
                if (box.xMax() + shift > a_plot.xMax()) shift = a_plot.xMax() - box.xMax();
                box.x += shift;
                if (box.x < a_plot.x || box.y < a_plot.y || box.yMax() > a_plot.yMax() || taken.Hits(box))
                    continue;
                taken.Add(box);
                m_values.push_back({&s, p.y, it->second.text, &label, Vec2{at.x + shift, y}, anchor, box});
                break;
            }
        }
    }
}

void Drawer::DrawValueLabels(cairo_t* a_cr, const ChartDrawing::Values& a_values) {
    for (const PlacedValue& v : m_values) {
        if (a_values.backColor.a > 0) {
            // A line under the text stops at its backing.
            SetSource(a_cr, a_values.backColor);
            cairo_rectangle(a_cr, v.backing.x, v.backing.y, v.backing.width, v.backing.height);
            cairo_fill(a_cr);
        }
        const Rect box =
            DrawLabel(a_cr, m_labels, *v.label, v.series->style.labelColor, v.at.x, v.at.y, v.anchor);
        m_drawn.labels.push_back(
            {ChartDrawnLabel::Kind::Value, v.value, v.text, v.series->name, box, v.series->style.labelColor});
    }
}

void Drawer::DrawAxisLabels(cairo_t* a_cr, const Rect& a_plot, const Axis* a_axis,
                            const std::vector<double>& a_divs, bool a_bVertical) {
    if (!a_axis) return;
    const double origin = a_bVertical ? m_d.verticalOrigin : m_d.horizontalOrigin;
    const double size = a_bVertical ? m_d.verticalSize : m_d.horizontalSize;
    if (a_axis->markThickness > 0 && a_axis->markLength > 0) {
        SetSource(a_cr, a_axis->gridColor);
        cairo_set_line_width(a_cr, a_axis->markThickness);
        for (double v : a_divs) {
            const Vec2 at =
                ToLocal(a_plot, a_bVertical ? m_d.horizontalOrigin : v, a_bVertical ? v : m_d.verticalOrigin);
            if (a_bVertical) {
                cairo_move_to(a_cr, a_plot.x - a_axis->markLength, at.y);
                cairo_line_to(a_cr, a_plot.x, at.y);
            } else {
                cairo_move_to(a_cr, at.x, a_plot.y - a_axis->markLength);
                cairo_line_to(a_cr, at.x, a_plot.y);
            }
        }
        cairo_stroke(a_cr);
    }
    const float room = a_bVertical ? static_cast<float>(m_d.leftMargin) - a_axis->labelGap : 0;
    auto draw = [&](double a_dValue, const std::string& a_strText) {
        if (a_strText.empty()) return;
        const Vec2 at = ToLocal(a_plot, a_bVertical ? m_d.horizontalOrigin : a_dValue,
                                a_bVertical ? a_dValue : m_d.verticalOrigin);
        Rect box;
        if (a_bVertical)
            box = DrawLabel(a_cr, m_labels, m_labels.Get(a_strText, a_axis->labelFontSize),
                            a_axis->labelColor, a_plot.x - a_axis->labelGap, at.y, Anchor::RightMiddle);
        else
            box = DrawLabel(a_cr, m_labels, m_labels.Get(a_strText, a_axis->labelFontSize),
                            a_axis->labelColor, at.x, a_plot.y - a_axis->labelGap, Anchor::TopCenter);
        if (a_bVertical && box.width > room)
            LogOnce("label space", "a label is wider than the room beside the plot");
        m_drawn.labels.push_back(
            {a_bVertical ? ChartDrawnLabel::Kind::Vertical : ChartDrawnLabel::Kind::Horizontal, a_dValue,
             a_strText, "", box, a_axis->labelColor});
    };
    for (double v : a_divs) {
        const std::string* own = a_axis->FindLabel(v);
        draw(v, own ? *own : ChartNumber(v) + a_axis->suffix);
    }
    // The caller's labels between the divisions, where they lie in the window.
    for (const auto& [value, text] : a_axis->labels) {
        if (std::any_of(a_divs.begin(), a_divs.end(), [&](double d) { return Near(d, value); })) continue;
        if (value < origin - ChartAxis::kValueTolerance || value > origin + size + ChartAxis::kValueTolerance)
            continue;
        draw(value, text);
    }
}

void Drawer::DrawEndLabels(cairo_t* a_cr, const Rect& a_plot) {
    const double right = m_d.horizontalOrigin + m_d.horizontalSize;
    struct End {
        const ChartSeries* series;
        float y;
        const ChartLabelCache::Label* label;
        Vec2 size;     // the colour mark and the text
        size_t order;  // the series' own order, which the drawn labels keep
        int space = -1;
        bool fromFloor = false;
        Rect box{};
    };
    constexpr float kGap = 4, kInset = 12, kMarkGap = 8;
    const auto markSide = [](const ChartLabelCache::Label& a_label) {
        return std::round(a_label.size.y * 0.5f);
    };
    std::vector<End> ends;
    float width = 0;
    for (const ChartSeries& s : m_d.series) {
        if (s.endLabel.empty()) continue;
        const std::optional<double> v = ValueAt(s, right);
        if (!v) continue;
        const float y = ToLocal(a_plot, right, *v).y;
        if (y < a_plot.y || y > a_plot.yMax()) continue;
        const ChartLabelCache::Label& label = m_labels.Get(s.endLabel, s.style.labelFontSize);
        const Vec2 size{markSide(label) + kMarkGap + label.size.x, label.size.y};
        width = std::max(width, size.x);
        ends.push_back({&s, y, &label, size, ends.size()});
    }
    if (ends.empty()) return;
    // The names share one column at the plot's right end, so only heights can collide there. The labelled
    // lines, the marks and the value labels in the column block its height; a name goes into the free
    // space just over its own line, else just under it, else into the nearest free space with room left.
    // Lines closer than a text height thus never put two names over each other, nor a line, a mark or a
    // value through a name; the colour mark tells which line a moved name belongs to.
    const float x = a_plot.xMax() - kInset;
    const float columnLeft = x - width;
    std::vector<std::pair<float, float>> blocked;
    for (const End& end : ends) blocked.emplace_back(end.y - kGap, end.y + kGap);
    const auto block = [&](const Rect& a_box) {
        if (a_box.xMax() > columnLeft && a_box.x < x)
            blocked.emplace_back(a_box.y - kGap, a_box.yMax() + kGap);
    };
    for (const ChartSeries& s : m_d.series) {
        const float half = MarkHalf(s);
        for (const ChartPoint& p : s.points)
            if (Finite(p)) {
                const Vec2 at = ToLocal(a_plot, p.x, p.y);
                block({at.x - half, at.y - half, 2 * half, 2 * half});
            }
    }
    for (const PlacedValue& v : m_values) block(v.backing);
    std::sort(blocked.begin(), blocked.end());
    struct Space {
        float bottom, top, left;
    };
    std::vector<Space> spaces;
    float from = a_plot.y + kGap;
    for (const auto& [lo, hi] : blocked) {
        if (lo > from) spaces.push_back({from, std::min(lo, a_plot.yMax() - kGap), 0});
        from = std::max(from, hi);
    }
    if (a_plot.yMax() - kGap > from) spaces.push_back({from, a_plot.yMax() - kGap, 0});
    std::erase_if(spaces, [](const Space& a_s) { return a_s.top <= a_s.bottom; });
    for (Space& space : spaces) space.left = space.top - space.bottom + kGap;

    std::vector<size_t> placed;  // in the order the names took their spaces
    const auto take = [&](size_t a_nEnd, size_t a_nSpace) {
        End& end = ends[a_nEnd];
        Space& space = spaces[a_nSpace];
        if (space.left < end.size.y + kGap) return false;
        space.left -= end.size.y + kGap;
        end.space = static_cast<int>(a_nSpace);
        end.fromFloor = space.bottom >= end.y;
        placed.push_back(a_nEnd);
        return true;
    };
    // Top line first, as the names read.
    std::vector<size_t> byHeight(ends.size());
    for (size_t i = 0; i < ends.size(); ++i) byHeight[i] = i;
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [&](size_t a_a, size_t a_b) { return ends[a_a].y > ends[a_b].y; });
    for (size_t i : byHeight) {
        const float y = ends[i].y;
        // The spaces just over and just under the blocked stretch the line lies in.
        const auto over =
            std::find_if(spaces.begin(), spaces.end(), [&](const Space& a_s) { return a_s.bottom >= y; });
        if (over != spaces.end() && take(i, static_cast<size_t>(over - spaces.begin()))) continue;
        if (over != spaces.begin()) take(i, static_cast<size_t>(std::prev(over) - spaces.begin()));
    }
    for (size_t i : byHeight) {
        End& end = ends[i];
        if (end.space >= 0) continue;
        std::vector<std::pair<float, size_t>> byDistance;
        for (size_t k = 0; k < spaces.size(); ++k)
            byDistance.emplace_back(
                std::min(std::fabs(spaces[k].top - end.y), std::fabs(spaces[k].bottom - end.y)), k);
        std::stable_sort(byDistance.begin(), byDistance.end(),
                         [](const auto& a_a, const auto& a_b) { return a_a.first < a_b.first; });
        for (const auto& [distance, k] : byDistance)
            if (take(i, k)) break;
        if (end.space < 0)
            LogOnce("end label space", "a series name finds no free space in the plot and is left out");
    }
    // In a space, the names of the lines under it stack up from its floor, the others down from its ceiling.
    std::vector<float> floorAt(spaces.size()), ceilingAt(spaces.size());
    for (size_t k = 0; k < spaces.size(); ++k) {
        floorAt[k] = spaces[k].bottom;
        ceilingAt[k] = spaces[k].top;
    }
    for (size_t i : placed) {
        End& end = ends[i];
        const size_t k = static_cast<size_t>(end.space);
        float boxTop;
        if (end.fromFloor) {
            boxTop = floorAt[k] + end.size.y;
            floorAt[k] = boxTop + kGap;
        } else {
            boxTop = ceilingAt[k];
            ceilingAt[k] = boxTop - end.size.y - kGap;
        }
        const ChartLabelCache::Label& label = *end.label;
        const Rect text =
            DrawLabel(a_cr, m_labels, label, end.series->style.labelColor, x, boxTop, Anchor::TopRight);
        const float side = markSide(label);
        SetSource(a_cr, end.series->style.lineColor);
        cairo_rectangle(a_cr, text.x - kMarkGap - side, text.y + (text.height - side) / 2, side, side);
        cairo_fill(a_cr);
        end.box = {x - end.size.x, boxTop - end.size.y, end.size.x, end.size.y};
    }
    for (const End& end : ends)
        if (end.space >= 0)
            m_drawn.labels.push_back({ChartDrawnLabel::Kind::End, end.y, end.series->endLabel,
                                      end.series->name, end.box, end.series->style.labelColor});
}

void Drawer::DrawPoints(cairo_t* a_cr, const Rect& a_plot, const ChartSeries& a_series) {
    cairo_matrix_t m;
    cairo_get_matrix(a_cr, &m);
    const double sx = std::hypot(m.xx, m.yx), sy = std::hypot(m.xy, m.yy);
    const double size = a_series.style.pointSize;
    const ChartStyle& style = a_series.style;
    if (size * sx > 510 || size * sy > 510) {
        // A mark this large is rare: drawn as paths, over what the mask holds.
        m_mask.Flush(a_cr);
        for (const ChartPoint& p : a_series.points) {
            if (!Finite(p)) continue;
            const Vec2 at = ToLocal(a_plot, p.x, p.y);
            if (style.pointShape == ChartPointShape::Circle) {
                cairo_new_sub_path(a_cr);
                cairo_arc(a_cr, at.x, at.y, size / 2, 0, 2 * M_PI);
            } else {
                cairo_rectangle(a_cr, at.x - size / 2, at.y - size / 2, size, size);
            }
            SetSource(a_cr, style.pointColor);
            cairo_fill(a_cr);
        }
        return;
    }
    // Copies of one stamp of the mark at whole device pixels.
    m_mask.Use(a_cr, style.pointColor, false);
    const ChartMask::Stamp stamp = ChartMask::MakeStamp(style.pointShape, size, sx, sy, style.pointColor.a);
    for (const ChartPoint& p : a_series.points) {
        if (!Finite(p)) continue;
        const ChartMask::Point at = ToDevice(m, ToLocal(a_plot, p.x, p.y));
        m_mask.AddStamp(stamp, std::round(at.x - stamp.width / 2.0), std::round(at.y - stamp.height / 2.0));
    }
}

}  // namespace

ChartDrawing::Axis ChartDrawing::Axis::Of(const ChartAxis& a_axis) {
    return {a_axis.MainDivisions, a_axis.MarkThickness, a_axis.MarkLength, a_axis.Suffix,
            a_axis.Grid,          a_axis.GridColor,     a_axis.LabelColor, a_axis.LabelFontSize,
            a_axis.LabelGap,      a_axis.labels()};
}

const std::string* ChartDrawing::Axis::FindLabel(double a_dValue) const {
    for (const auto& [value, text] : labels)
        if (std::fabs(value - a_dValue) <= ChartAxis::kValueTolerance) return &text;
    return nullptr;
}

ChartDrawing::Values ChartDrawing::Values::Of(const ChartItemLabel& a_label) {
    return {a_label.On, a_label.Suffix, a_label.Decimals, a_label.BackColor};
}

void DrawChart(cairo_t* a_cr, const ChartDrawing& a_drawing, ChartLabelCache& a_labels, ChartMask& a_mask,
               ChartDrawn& a_drawn) {
    Drawer(a_drawing, a_labels, a_mask, a_drawn).Draw(a_cr);
}

}  // namespace vesko::phone
