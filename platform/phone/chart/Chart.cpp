#include "platform/phone/chart/Chart.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/EventData.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/TextLayout.h"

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
std::vector<double> Divisions(const ChartAxis* a_axis, double a_dOrigin, double a_dSize) {
    std::vector<double> values;
    if (!a_axis || a_axis->MainDivisions < 1) return values;
    for (int i = 0; i <= a_axis->MainDivisions; ++i)
        values.push_back(a_dOrigin + a_dSize * static_cast<double>(i) / a_axis->MainDivisions);
    return values;
}

bool Near(double a_a, double a_b) { return std::fabs(a_a - a_b) <= ChartAxis::kValueTolerance; }

// Where a point of the chart's local space lies in device pixels.
ChartMask::Point ToDevice(const cairo_matrix_t& a_m, Vec2 a_at) {
    double x = a_at.x, y = a_at.y;
    cairo_matrix_transform_point(&a_m, &x, &y);
    return {x, y};
}

}  // namespace

Chart::Chart(const Chart& a_other)
    : engine::PaintedGraphic(a_other),
      PlotMargins(a_other.PlotMargins),
      HorizontalOrigin(a_other.HorizontalOrigin),
      HorizontalSize(a_other.HorizontalSize),
      VerticalOrigin(a_other.VerticalOrigin),
      VerticalSize(a_other.VerticalSize),
      AutoScrollHorizontal(a_other.AutoScrollHorizontal),
      ScrollableHorizontal(a_other.ScrollableHorizontal),
      m_bClipOn(a_other.m_bClipOn),
      m_clipRect(a_other.m_clipRect),
      m_series(a_other.m_series) {}

Chart::~Chart() = default;

ChartHorizontalAxis* Chart::horizontalAxis() const { return object().GetComponent<ChartHorizontalAxis>(); }
ChartVerticalAxis* Chart::verticalAxis() const { return object().GetComponent<ChartVerticalAxis>(); }
ChartItemLabel* Chart::itemLabel() const { return object().GetComponent<ChartItemLabel>(); }

void Chart::LogOnce(const std::string& a_strCause, const std::string& a_strLine) const {
    if (m_loggedCauses.insert(a_strCause).second)
        engine::Log::Warning("Chart " + object().name() + ": " + a_strLine);
}

ChartSeries* Chart::Series(const std::string& a_strName) {
    if (a_strName.empty()) {
        LogOnce("empty name", "a series without a name is ignored");
        return nullptr;
    }
    for (auto& s : m_series)
        if (s.name == a_strName) return &s;
    ChartSeries series;
    series.name = a_strName;
    const ChartCategory* styled = nullptr;
    for (size_t i = 0; i < object().childCount() && !styled; ++i)
        for (ChartCategory* c : object().GetChild(i)->GetComponents<ChartCategory>())
            if (c->CategoryName == a_strName) styled = c;
    if (styled)
        series.style = styled->Style();
    else
        LogOnce("style " + a_strName, "no style for the series \"" + a_strName + "\"; the default is used");
    m_series.push_back(std::move(series));
    return &m_series.back();
}

const ChartSeries* Chart::FindCategory(const std::string& a_strName) const {
    for (const auto& s : m_series)
        if (s.name == a_strName) return &s;
    return nullptr;
}

std::vector<std::string> Chart::CategoryNames() const {
    std::vector<std::string> names;
    for (const auto& s : m_series) names.push_back(s.name);
    return names;
}

void Chart::ClearCategory(const std::string& a_strName) {
    if (ChartSeries* s = Series(a_strName)) {
        s->points.clear();
        MarkDirty();
    }
}

void Chart::AddPoint(const std::string& a_strName, double a_dX, double a_dY) {
    ChartSeries* s = Series(a_strName);
    if (!s) return;
    s->points.push_back({a_dX, a_dY});
    if (AutoScrollHorizontal && std::isfinite(a_dX) && a_dX > HorizontalOrigin + HorizontalSize)
        HorizontalOrigin = a_dX - HorizontalSize;
    MarkDirty();
}

void Chart::SetValueTextOn(const std::string& a_strName, bool a_bOn) {
    ChartSeries* s = Series(a_strName);
    if (!s || s->valueTextOn == a_bOn) return;
    s->valueTextOn = a_bOn;
    MarkDirty();
}

void Chart::SetEndLabel(const std::string& a_strName, const std::string& a_strText) {
    ChartSeries* s = Series(a_strName);
    if (!s || s->endLabel == a_strText) return;
    s->endLabel = a_strText;
    MarkDirty();
}

void Chart::BeginBatch() { ++m_nBatchDepth; }

void Chart::EndBatch() {
    if (m_nBatchDepth == 0) return;
    if (--m_nBatchDepth > 0 || !m_bChangedInBatch) return;
    m_bChangedInBatch = false;
    MarkDirty();
}

void Chart::MarkDirty() {
    if (m_nBatchDepth > 0) {
        m_bChangedInBatch = true;
        return;
    }
    m_bDirty = true;
    SetVerticesDirty();
}

void Chart::SetHorizontalView(double a_dOrigin, double a_dSize) {
    HorizontalOrigin = a_dOrigin;
    HorizontalSize = a_dSize;
    MarkDirty();
}

void Chart::SetVerticalView(double a_dOrigin, double a_dSize) {
    VerticalOrigin = a_dOrigin;
    VerticalSize = a_dSize;
    MarkDirty();
}

void Chart::SetAutoScrollHorizontal(bool a_bOn) { AutoScrollHorizontal = a_bOn; }

void Chart::SetScrollableHorizontal(bool a_bOn) { ScrollableHorizontal = a_bOn; }

void Chart::SetRectClipping(Rect a_rect) {
    m_clipRect = a_rect;
    if (m_bClipOn) MarkDirty();
}

void Chart::SetRectClippingOn(bool a_bOn) {
    if (m_bClipOn == a_bOn) return;
    m_bClipOn = a_bOn;
    MarkDirty();
}

Rect Chart::PlotRect() const {
    const Rect r = rectTransform().rect();
    // y is up: the bottom margin comes first.
    return {r.x + PlotMargins.left, r.y + PlotMargins.bottom, r.width - PlotMargins.horizontal(),
            r.height - PlotMargins.vertical()};
}

Vec2 Chart::ToLocal(double a_dX, double a_dY) const { return ToLocal(PlotRect(), a_dX, a_dY); }

Vec2 Chart::ToLocal(const Rect& a_plot, double a_dX, double a_dY) const {
    return {static_cast<float>(a_plot.x + (a_dX - HorizontalOrigin) / HorizontalSize * a_plot.width),
            static_cast<float>(a_plot.y + (a_dY - VerticalOrigin) / VerticalSize * a_plot.height)};
}

void Chart::OnBeginDrag(engine::PointerEventData&) {}

void Chart::OnDrag(engine::PointerEventData& a_data) {
    if (!ScrollableHorizontal || HorizontalSize <= 0) return;
    const Rect plot = PlotRect();
    if (plot.width <= 0) return;
    // The drag is in screen pixels; the chart's world scale turns it into local units.
    const engine::Affine2 world = object().LocalToWorld();
    const float scale = std::hypot(world.a, world.b);
    if (!(scale > 0)) return;
    HorizontalOrigin -= a_data.delta.x / scale / plot.width * HorizontalSize;
    MarkDirty();
}

void Chart::Paint(cairo_t* a_cr, Rect a_rect, Color a_color) const {
    const std::optional<Vec2> scale = engine::DevicePicture::DeviceScale(a_cr);
    // A rotated chart (never seen) cannot use a picture in device pixels: it is drawn straight into the
    // frame.
    if (!scale) {
        cairo_save(a_cr);
        cairo_push_group(a_cr);
        Draw(a_cr, a_rect);
        cairo_pop_group_to_source(a_cr);
        cairo_paint_with_alpha(a_cr, a_color.a);
        cairo_restore(a_cr);
        ++m_nRedraws;
        m_bDirty = false;
        return;
    }
    if (m_bDirty || m_picture.Stale(*scale, a_rect)) {
        cairo_t* cr = m_picture.Begin(*scale, a_rect);
        const Vec2 corner = engine::DevicePicture::UpperLeft(*scale, a_rect);
        cairo_scale(cr, scale->x, scale->y);
        cairo_translate(cr, -corner.x, -corner.y);
        Draw(cr, a_rect);
        cairo_destroy(cr);
        m_bDirty = false;
        ++m_nRedraws;
    }
    m_picture.Blit(a_cr, a_rect, a_color.a);
}

void Chart::Draw(cairo_t* a_cr, Rect a_rect) const {
    cairo_t* cr = a_cr;
    m_drawnLabels.clear();
    const Rect plot = PlotRect();
    if (!(HorizontalSize > 0) || !(VerticalSize > 0) || plot.width <= 0 || plot.height <= 0) {
        LogOnce("window", "an empty view window or plot draws nothing");
        return;
    }
    const ChartAxis* hAxis = horizontalAxis();
    const ChartAxis* vAxis = verticalAxis();
    for (const ChartAxis* axis : {hAxis, vAxis})
        if (axis && axis->MainDivisions < 1)
            LogOnce("divisions", "an axis without divisions draws no own labels");
    const std::vector<double> hDivs = Divisions(hAxis, HorizontalOrigin, HorizontalSize);
    const std::vector<double> vDivs = Divisions(vAxis, VerticalOrigin, VerticalSize);

    // Grid lines at the divisions, inside the plot.
    auto grid = [&](const ChartAxis* a_axis, const std::vector<double>& a_divs, bool a_bVertical) {
        if (!a_axis || !a_axis->Grid || a_axis->MarkThickness <= 0) return;
        SetSource(cr, a_axis->GridColor);
        cairo_set_line_width(cr, a_axis->MarkThickness);
        for (double v : a_divs) {
            if (a_bVertical) {
                const float y = ToLocal(plot, HorizontalOrigin, v).y;
                cairo_move_to(cr, plot.x, y);
                cairo_line_to(cr, plot.xMax(), y);
            } else {
                const float x = ToLocal(plot, v, VerticalOrigin).x;
                cairo_move_to(cr, x, plot.y);
                cairo_line_to(cr, x, plot.yMax());
            }
        }
        cairo_stroke(cr);
    };
    grid(hAxis, hDivs, false);
    grid(vAxis, vDivs, true);

    // The series stay inside the plot, and inside the clipping rectangle when it is on.
    cairo_save(cr);
    cairo_rectangle(cr, plot.x, plot.y, plot.width, plot.height);
    cairo_clip(cr);
    if (m_bClipOn) {
        cairo_rectangle(cr, m_clipRect.x, m_clipRect.y, m_clipRect.width, m_clipRect.height);
        cairo_clip(cr);
    }
    for (const ChartSeries& s : m_series) {
        if (!s.style.fillUnder) continue;
        bool open = false;
        Vec2 first{}, last{};
        auto close = [&] {
            if (!open) return;
            cairo_line_to(cr, last.x, plot.y);
            cairo_line_to(cr, first.x, plot.y);
            cairo_close_path(cr);
            open = false;
        };
        for (const ChartPoint& p : s.points) {
            if (!Finite(p)) {
                close();
                continue;
            }
            last = ToLocal(plot, p.x, p.y);
            if (!open) {
                first = last;
                cairo_move_to(cr, last.x, last.y);
                open = true;
            } else {
                cairo_line_to(cr, last.x, last.y);
            }
        }
        close();
        SetSource(cr, s.style.fillColor);
        cairo_fill(cr);
    }
    DrawEndLabels(cr, plot);
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    m_mask.Begin(cr);
    std::vector<ChartMask::Point> at;
    for (const ChartSeries& s : m_series) {
        if (!(s.style.lineWidth > 0)) continue;
        at.clear();
        for (const ChartPoint& p : s.points)
            at.push_back(Finite(p) ? ToDevice(toDevice, ToLocal(plot, p.x, p.y))
                                   : ChartMask::Point{kNaN, kNaN});
        const double scale =
            std::sqrt(std::hypot(toDevice.xx, toDevice.yx) * std::hypot(toDevice.xy, toDevice.yy));
        m_mask.Use(cr, s.style.lineColor, true);
        m_mask.AddLine(at, s.style.lineWidth * scale, s.style.lineColor.a);
    }
    for (const ChartSeries& s : m_series) {
        if (s.style.pointShape == ChartPointShape::None || !(s.style.pointSize > 0)) continue;
        DrawPoints(cr, plot, s);
    }
    m_mask.Flush(cr);
    const ChartItemLabel* values = itemLabel();
    if (values && values->On) {
        // A series of thousands of points holds few values: each value's text and label are found once.
        struct Shown {
            std::string text;
            const ChartLabelCache::Label* label;
        };
        std::unordered_map<uint64_t, Shown> shown;
        for (const ChartSeries& s : m_series) {
            if (!s.valueTextOn) continue;
            shown.clear();
            for (const ChartPoint& p : s.points) {
                if (!Finite(p)) continue;
                const Vec2 at = ToLocal(plot, p.x, p.y);
                auto [it, added] = shown.try_emplace(std::bit_cast<uint64_t>(p.y));
                if (added) {
                    it->second.text = values->Text(p.y);
                    it->second.label = &m_labelCache.Get(it->second.text, s.style.labelFontSize);
                }
                const std::string& text = it->second.text;
                const ChartLabelCache::Label& label = *it->second.label;
                const float x = at.x, y = at.y + static_cast<float>(s.style.pointSize / 2 + 4);
                if (values->BackColor.a > 0) {
                    // A line under the text stops at its backing, a little wider than the text.
                    const Rect box = LabelBox(label.size, x, y, Anchor::BottomCenter);
                    SetSource(cr, values->BackColor);
                    cairo_rectangle(cr, box.x - 4, box.y, box.width + 8, box.height);
                    cairo_fill(cr);
                }
                const Rect box =
                    DrawLabel(cr, m_labelCache, label, s.style.labelColor, x, y, Anchor::BottomCenter);
                m_drawnLabels.push_back({DrawnLabel::Kind::Value, p.y, text, s.name, box});
            }
        }
    }
    cairo_restore(cr);

    // Marks and labels sit in the margins, inside the chart's own rectangle.
    cairo_save(cr);
    cairo_rectangle(cr, a_rect.x, a_rect.y, a_rect.width, a_rect.height);
    cairo_clip(cr);
    auto labels = [&](const ChartAxis* a_axis, const std::vector<double>& a_divs, bool a_bVertical) {
        if (!a_axis) return;
        const double origin = a_bVertical ? VerticalOrigin : HorizontalOrigin;
        const double size = a_bVertical ? VerticalSize : HorizontalSize;
        if (a_axis->MarkThickness > 0 && a_axis->MarkLength > 0) {
            SetSource(cr, a_axis->GridColor);
            cairo_set_line_width(cr, a_axis->MarkThickness);
            for (double v : a_divs) {
                const Vec2 at =
                    ToLocal(plot, a_bVertical ? HorizontalOrigin : v, a_bVertical ? v : VerticalOrigin);
                if (a_bVertical) {
                    cairo_move_to(cr, plot.x - a_axis->MarkLength, at.y);
                    cairo_line_to(cr, plot.x, at.y);
                } else {
                    cairo_move_to(cr, at.x, plot.y - a_axis->MarkLength);
                    cairo_line_to(cr, at.x, plot.y);
                }
            }
            cairo_stroke(cr);
        }
        const float room = a_bVertical ? static_cast<float>(PlotMargins.left) - a_axis->LabelGap : 0;
        auto draw = [&](double a_dValue, const std::string& a_strText) {
            if (a_strText.empty()) return;
            const Vec2 at = ToLocal(plot, a_bVertical ? HorizontalOrigin : a_dValue,
                                    a_bVertical ? a_dValue : VerticalOrigin);
            Rect box;
            if (a_bVertical)
                box = DrawLabel(cr, m_labelCache, m_labelCache.Get(a_strText, a_axis->LabelFontSize),
                                a_axis->LabelColor, plot.x - a_axis->LabelGap, at.y, Anchor::RightMiddle);
            else
                box = DrawLabel(cr, m_labelCache, m_labelCache.Get(a_strText, a_axis->LabelFontSize),
                                a_axis->LabelColor, at.x, plot.y - a_axis->LabelGap, Anchor::TopCenter);
            if (a_bVertical && box.width > room)
                LogOnce("label space", "a label is wider than the room beside the plot");
            m_drawnLabels.push_back({a_bVertical ? DrawnLabel::Kind::Vertical : DrawnLabel::Kind::Horizontal,
                                     a_dValue, a_strText, "", box});
        };
        for (double v : a_divs) {
            const std::string* own = a_axis->FindLabel(v);
            draw(v, own ? *own : ChartNumber(v) + a_axis->Suffix);
        }
        // The caller's labels between the divisions, where they lie in the window.
        for (const auto& [value, text] : a_axis->labels()) {
            if (std::any_of(a_divs.begin(), a_divs.end(), [&](double d) { return Near(d, value); })) continue;
            if (value < origin - ChartAxis::kValueTolerance ||
                value > origin + size + ChartAxis::kValueTolerance)
                continue;
            draw(value, text);
        }
    };
    labels(hAxis, hDivs, false);
    labels(vAxis, vDivs, true);
    cairo_restore(cr);
    m_labelCache.EndDrawing();
}

void Chart::DrawEndLabels(cairo_t* a_cr, const Rect& a_plot) const {
    const double right = HorizontalOrigin + HorizontalSize;
    struct End {
        const ChartSeries* series;
        float y;
    };
    std::vector<End> ends;
    for (const ChartSeries& s : m_series) {
        if (s.endLabel.empty()) continue;
        if (const std::optional<double> v = ValueAt(s, right))
            ends.push_back({&s, ToLocal(a_plot, right, *v).y});
    }
    constexpr float kGap = 4, kInset = 12;
    for (const End& end : ends) {
        if (end.y < a_plot.y || end.y > a_plot.yMax()) continue;
        const ChartLabelCache::Label& label =
            m_labelCache.Get(end.series->endLabel, end.series->style.labelFontSize);
        // Above its line, unless the next labelled line above or the plot's top leaves no room there.
        float roomAbove = a_plot.yMax() - end.y;
        for (const End& other : ends)
            if (other.y > end.y) roomAbove = std::min(roomAbove, other.y - end.y);
        const bool above = roomAbove >= label.size.y + 2 * kGap;
        const float x = a_plot.xMax() - kInset;
        const Rect box =
            DrawLabel(a_cr, m_labelCache, label, end.series->style.labelColor, x,
                      above ? end.y + kGap : end.y - kGap, above ? Anchor::BottomRight : Anchor::TopRight);
        m_drawnLabels.push_back({DrawnLabel::Kind::End, end.y, end.series->endLabel, end.series->name, box});
    }
}

void Chart::DrawPoints(cairo_t* a_cr, const Rect& a_plot, const ChartSeries& a_series) const {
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

void Chart::DescribeKind(engine::KindBuilder<Chart>& a_b) {
    a_b.Base<engine::Graphic>()
        .Field("PlotMargins", &Chart::PlotMargins)
        .Field("HorizontalOrigin", &Chart::HorizontalOrigin)
        .Field("HorizontalSize", &Chart::HorizontalSize)
        .Field("VerticalOrigin", &Chart::VerticalOrigin)
        .Field("VerticalSize", &Chart::VerticalSize)
        .Field("AutoScrollHorizontal", &Chart::AutoScrollHorizontal)
        .Field("ScrollableHorizontal", &Chart::ScrollableHorizontal);
}

VESKO_COMPONENT(Chart);

}  // namespace vesko::phone
