#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/DevicePicture.h"
#include "platform/engine/ui/EventHandlers.h"
#include "platform/engine/ui/PaintedGraphic.h"
#include "platform/phone/chart/ChartDrawing.h"
#include "platform/phone/chart/ChartLabelCache.h"
#include "platform/phone/chart/ChartMask.h"
#include "platform/phone/chart/ChartParts.h"

namespace vesko::engine {
template <class T>
class KindBuilder;
}

namespace vesko::phone {

// A chart of named point series over a view window, drawn into the scene like any graphic (so frame
// read-backs and off-screen captures include it). The template gives its look: the plot's margins (where the
// axis labels sit), a horizontal and a vertical axis (ChartHorizontalAxis, ChartVerticalAxis) and the value
// labels (ChartItemLabel) on its own object, and one ChartCategory per styled series on its children. It
// knows nothing of what it shows: every text comes from the caller.
//
// Changes mark the chart dirty and it is drawn again once, at the next render; inside a batch nothing is
// drawn until the batch ends. Drawing order: grid, fills, end labels, lines, points, value labels, axis
// labels; all but the axis labels stay inside the plot (and inside the clipping rectangle when that is on).
// A chart of thousands of labelled points can draw its screen picture on a helper thread (SetDrawOnWorker).
// Main thread only.
class Chart : public engine::PaintedGraphic, public engine::BeginDragHandler, public engine::DragHandler {
public:
    // The space between the chart's rectangle and its plot, for the axis labels.
    engine::RectOffset PlotMargins{80, 20, 20, 60};
    double HorizontalOrigin = 0;
    double HorizontalSize = 100;
    double VerticalOrigin = 0;
    double VerticalSize = 100;
    // With automatic scrolling, a point added past the window's right end moves the window to it.
    bool AutoScrollHorizontal = false;
    // With user scrolling, a horizontal drag moves the horizontal origin.
    bool ScrollableHorizontal = false;

    Chart();
    Chart(const Chart& a_other);
    ~Chart() override;

    // Series.
    void ClearCategory(const std::string& a_strName);
    void AddPoint(const std::string& a_strName, double a_dX, double a_dY);
    void SetValueTextOn(const std::string& a_strName, bool a_bOn);
    // The series' name drawn inside the plot at the window's right end in its label colour, after a mark
    // of its line colour: above its line where the next labelled line leaves room, else below it, else in
    // the nearest free space, never over another name; an empty text draws none.
    void SetEndLabel(const std::string& a_strName, const std::string& a_strText);
    // Changes between the two draw nothing; the end draws once.
    void BeginBatch();
    void EndBatch();

    // With it on, the screen's picture is drawn on the chart helper thread (ChartWorker) from a copy of the
    // chart's data, and shown at the first frame after it is ready; until then the screen keeps the picture
    // drawn before at the same rectangle and scale, or shows none. A picture drawn for data that changed
    // meanwhile is never shown. Off-screen renders (captures) are drawn at once, as without it. Meant for
    // charts whose data changes seldom: while it changes every frame, no newer picture lands.
    void SetDrawOnWorker(bool a_bOn);
    bool drawOnWorker() const { return m_bDrawOnWorker; }
    // The screen's picture of the current data is still to come: a drawing on the helper is on its way, or
    // the chart changed and no screen was drawn since. A chart left out of the last screen (hidden or out
    // of view) awaits none.
    bool drawPending() const;

    // The view window.
    void SetHorizontalView(double a_dOrigin, double a_dSize);
    void SetVerticalView(double a_dOrigin, double a_dSize);
    void SetAutoScrollHorizontal(bool a_bOn);
    void SetScrollableHorizontal(bool a_bOn);

    // Points outside the rectangle (in the chart's local space) are not drawn while the switch is on.
    void SetRectClipping(engine::Rect a_rect);
    void SetRectClippingOn(bool a_bOn);

    ChartHorizontalAxis* horizontalAxis() const;
    ChartVerticalAxis* verticalAxis() const;
    ChartItemLabel* itemLabel() const;

    // What is drawn, for tests and captures.
    std::vector<std::string> CategoryNames() const;
    const ChartSeries* FindCategory(const std::string& a_strName) const;
    int redrawCount() const { return m_nRedraws; }
    // Every text of the last drawing shown: axis labels by axis value, value labels by point value, end
    // labels by their line's local y; each with where it lies in the chart's local space (y up).
    using DrawnLabel = ChartDrawnLabel;
    const std::vector<DrawnLabel>& drawnLabels() const { return m_drawnLabels; }
    bool inBatch() const { return m_nBatchDepth > 0; }
    // Where a value lies in the chart's local space (y up), with the current window and rectangle.
    engine::Vec2 ToLocal(double a_dX, double a_dY) const;
    engine::Rect PlotRect() const;

    // Something the chart shows changed: drawn again at the next render (after the batch).
    void MarkDirty();

    void Paint(cairo_t* a_cr, engine::Rect a_rect, engine::Color a_color) const override;
    void OnBeginDrag(engine::PointerEventData& a_data) override;
    void OnDrag(engine::PointerEventData& a_data) override;

    static void DescribeKind(engine::KindBuilder<Chart>& a_b);

private:
    struct Life;
    struct Job;
    struct WorkerCaches;

    // The series of that name, made on first use with the style of the child that names it (or the default
    // style and a warning); none for an empty name.
    ChartSeries* Series(const std::string& a_strName);
    void LogOnce(const std::string& a_strCause, const std::string& a_strLine) const;
    // What a drawing of the rectangle reads, copied.
    ChartDrawing Copy(engine::Rect a_rect) const;
    // Draws everything into the context, in the chart's local space, here and now.
    void Draw(cairo_t* a_cr, engine::Rect a_rect) const;
    void Took(ChartDrawn& a_drawn) const;
    // The screen's picture with a drawing on the helper.
    void PaintFromWorker(cairo_t* a_cr, engine::Vec2 a_scale, engine::Rect a_rect, float a_fAlpha) const;
    // Draws the chart into the picture, made for the rectangle at that scale.
    void Redraw(engine::DevicePicture& a_picture, engine::Vec2 a_scale, engine::Rect a_rect) const;
    static engine::Task<void> LandAsync(std::shared_ptr<Life> a_life, std::shared_ptr<Job> a_job);
    // Starts the helper's drawing of the rectangle at that scale, in place of any on its way.
    void Ask(engine::Vec2 a_scale, engine::Rect a_rect) const;
    // Whether the screen keeps showing the helper's last picture, at the place it was painted, whatever the
    // data: then a change needs no screen drawn again until its own picture lands.
    bool ShowsLastPicture() const;
    static engine::Task<void> AskAtFrameEndAsync(std::shared_ptr<Life> a_life);
    // ToLocal with the plot's rectangle at hand, for loops over many points.
    engine::Vec2 ToLocal(const engine::Rect& a_plot, double a_dX, double a_dY) const;

    int m_nBatchDepth = 0;
    bool m_bChangedInBatch = false;
    bool m_bClipOn = false;
    engine::Rect m_clipRect{};
    std::vector<ChartSeries> m_series;  // in order of first use

    mutable bool m_bDirty = true;
    mutable int m_nRedraws = 0;
    mutable engine::DevicePicture m_picture;
    mutable ChartMask m_mask;
    mutable ChartLabelCache m_labelCache;
    mutable std::set<std::string> m_loggedCauses;
    mutable std::vector<DrawnLabel> m_drawnLabels;

    // Drawing on the helper: the data's version (one more with each change), the screen frame drawn when it
    // last changed, the drawing on its way, the helper's own caches for this chart (touched there only),
    // and the picture of off-screen renders with the data version it shows.
    bool m_bDrawOnWorker = false;
    uint64_t m_nVersion = 1;
    uint64_t m_nChangedAtFrame = 0;
    std::shared_ptr<Life> m_life;
    mutable std::shared_ptr<Job> m_job;
    mutable std::shared_ptr<WorkerCaches> m_workerCaches;
    mutable engine::DevicePicture m_offscreen;
    // Where the screen's picture was last painted, and whether a change waits for the frame's end to ask.
    mutable bool m_bPainted = false;
    mutable engine::Vec2 m_paintedScale{};
    mutable engine::Rect m_paintedRect{};
    bool m_bAskPending = false;
    mutable uint64_t m_nOffscreenVersion = 0;
};

}  // namespace vesko::phone
