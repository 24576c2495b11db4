#include "platform/phone/chart/Chart.h"

#include <cairo.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/ui/EventData.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/chart/ChartWorker.h"

namespace vesko::phone {

using engine::Color;
using engine::Rect;
using engine::Vec2;

// What outlives the chart for its drawings on the helper: they land only while it lives.
struct Chart::Life {
    Chart* chart = nullptr;
};

// The label cache and the mask of the helper's drawings of one chart; only the helper touches them, and
// the last of them is let go there.
struct Chart::WorkerCaches {
    ChartLabelCache labels;
    ChartMask mask;
};

// One drawing on the helper: the copy it draws from, for which data version, rectangle and scale, and what
// it drew, handed over when done is set.
struct Chart::Job {
    ChartDrawing drawing;
    uint64_t version = 0;
    Vec2 scale{};
    Rect rect{};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    engine::DevicePicture picture;
    ChartDrawn drawn;
};

Chart::Chart() : m_life(std::make_shared<Life>(Life{this})) {}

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
      m_series(a_other.m_series),
      m_bDrawOnWorker(a_other.m_bDrawOnWorker),
      m_life(std::make_shared<Life>(Life{this})) {}

Chart::~Chart() {
    m_life->chart = nullptr;
    if (m_job) m_job->cancelled = true;
    // The helper's layouts belong to its font map: they are let go there.
    if (m_workerCaches)
        if (ChartWorker* worker = ChartWorker::Shared()) worker->Run([caches = std::move(m_workerCaches)] {});
}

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
    ++m_nVersion;
    if (const engine::RenderSystem* render = engine::RenderSystem::Find())
        m_nChangedAtFrame = render->framesDrawn();
    // The old picture stays on the screen until the new one lands, which damages it then: drawing that
    // same picture again now would cost a frame its whole rectangle for nothing.
    if (ShowsLastPicture()) {
        if (!m_bAskPending) {
            m_bAskPending = true;
            engine::Spawn(AskAtFrameEndAsync(m_life));
        }
        return;
    }
    SetVerticesDirty();
}

bool Chart::ShowsLastPicture() const {
    return m_bDrawOnWorker && m_bPainted && ChartWorker::Shared() && object().activeInHierarchy() &&
           enabled() && rectTransform().rect() == m_paintedRect &&
           !m_picture.Stale(m_paintedScale, m_paintedRect);
}

engine::Task<void> Chart::AskAtFrameEndAsync(std::shared_ptr<Life> a_life) {
    // After the frame's layout and render: a render that painted the chart meanwhile asked already.
    co_await engine::EndOfFrame{};
    Chart* chart = a_life->chart;
    if (!chart) co_return;
    chart->m_bAskPending = false;
    if (!chart->m_bDirty) co_return;
    // Moved, resized or hidden since: its render asks, as for any change.
    if (chart->ShowsLastPicture())
        chart->Ask(chart->m_paintedScale, chart->m_paintedRect);
    else
        chart->SetVerticesDirty();
}

void Chart::SetDrawOnWorker(bool a_bOn) {
    if (m_bDrawOnWorker == a_bOn) return;
    m_bDrawOnWorker = a_bOn;
    m_bPainted = false;
    if (m_job) m_job->cancelled = true;
    m_job.reset();
    MarkDirty();
}

bool Chart::drawPending() const {
    if (!m_bDrawOnWorker) return false;
    if (m_job) return true;
    if (!m_bDirty) return false;
    const engine::RenderSystem* render = engine::RenderSystem::Find();
    return !render || render->framesDrawn() <= m_nChangedAtFrame;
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

namespace {

// Whether the context draws the screen's frame (through any groups of its masks), not an off-screen render.
bool DrawsScreen(cairo_t* a_cr) {
    const engine::RenderSystem* render = engine::RenderSystem::Find();
    return render && render->screenTarget() && cairo_get_target(a_cr) == render->screenTarget()->surface();
}

// The context of a picture for the rectangle at that scale, in the chart's local space.
cairo_t* BeginPicture(engine::DevicePicture& a_picture, Vec2 a_scale, Rect a_rect) {
    cairo_t* cr = a_picture.Begin(a_scale, a_rect);
    const Vec2 corner = engine::DevicePicture::UpperLeft(a_scale, a_rect);
    cairo_scale(cr, a_scale.x, a_scale.y);
    cairo_translate(cr, -corner.x, -corner.y);
    return cr;
}

}  // namespace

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
    if (m_bDrawOnWorker) {
        if (DrawsScreen(a_cr) && ChartWorker::Shared()) {
            PaintFromWorker(a_cr, *scale, a_rect, a_color.a);
            return;
        }
        // A capture draws now, into a picture of its own: the screen's stays as it is.
        if (m_nOffscreenVersion != m_nVersion || m_offscreen.Stale(*scale, a_rect)) {
            Redraw(m_offscreen, *scale, a_rect);
            m_nOffscreenVersion = m_nVersion;
        }
        m_offscreen.Blit(a_cr, a_rect, a_color.a);
        return;
    }
    if (m_bDirty || m_picture.Stale(*scale, a_rect)) {
        Redraw(m_picture, *scale, a_rect);
        m_bDirty = false;
    }
    m_picture.Blit(a_cr, a_rect, a_color.a);
}

void Chart::Redraw(engine::DevicePicture& a_picture, Vec2 a_scale, Rect a_rect) const {
    cairo_t* cr = BeginPicture(a_picture, a_scale, a_rect);
    Draw(cr, a_rect);
    cairo_destroy(cr);
    ++m_nRedraws;
}

void Chart::PaintFromWorker(cairo_t* a_cr, Vec2 a_scale, Rect a_rect, float a_fAlpha) const {
    const bool asked =
        m_job && m_job->scale.x == a_scale.x && m_job->scale.y == a_scale.y && m_job->rect == a_rect;
    if (m_bDirty || (m_picture.Stale(a_scale, a_rect) && !asked)) Ask(a_scale, a_rect);
    // Until the new picture lands, the one before where it fits.
    m_bPainted = !m_picture.Stale(a_scale, a_rect);
    if (m_bPainted) {
        m_picture.Blit(a_cr, a_rect, a_fAlpha);
        m_paintedScale = a_scale;
        m_paintedRect = a_rect;
    }
}

void Chart::Ask(Vec2 a_scale, Rect a_rect) const {
    auto job = std::make_shared<Job>();
    job->drawing = Copy(a_rect);
    job->version = m_nVersion;
    job->scale = a_scale;
    job->rect = a_rect;
    if (m_job) m_job->cancelled = true;
    m_job = job;
    if (!m_workerCaches) m_workerCaches = std::make_shared<WorkerCaches>();
    ChartWorker::Shared()->Run([job, caches = m_workerCaches] {
        if (!job->cancelled) {
            cairo_t* cr = BeginPicture(job->picture, job->scale, job->rect);
            DrawChart(cr, job->drawing, caches->labels, caches->mask, job->drawn);
            cairo_destroy(cr);
        }
        job->done = true;
    });
    engine::Spawn(LandAsync(m_life, job));
    m_bDirty = false;
}

engine::Task<void> Chart::LandAsync(std::shared_ptr<Life> a_life, std::shared_ptr<Job> a_job) {
    co_await engine::WaitFlag(a_job->done);
    Chart* chart = a_life->chart;
    // A newer drawing was asked for meanwhile.
    if (!chart || chart->m_job != a_job) co_return;
    chart->m_job.reset();
    // The chart changed after the copy: its next render asks for a drawing of what it holds now.
    if (a_job->version != chart->m_nVersion) co_return;
    chart->m_picture = std::move(a_job->picture);
    chart->Took(a_job->drawn);
    ++chart->m_nRedraws;
    chart->SetVerticesDirty();
}

ChartDrawing Chart::Copy(Rect a_rect) const {
    ChartDrawing d;
    d.rect = a_rect;
    d.plot = PlotRect();
    d.leftMargin = static_cast<float>(PlotMargins.left);
    d.horizontalOrigin = HorizontalOrigin;
    d.horizontalSize = HorizontalSize;
    d.verticalOrigin = VerticalOrigin;
    d.verticalSize = VerticalSize;
    d.clipOn = m_bClipOn;
    d.clipRect = m_clipRect;
    d.series = m_series;
    if (const ChartAxis* axis = horizontalAxis()) d.horizontalAxis = ChartDrawing::Axis::Of(*axis);
    if (const ChartAxis* axis = verticalAxis()) d.verticalAxis = ChartDrawing::Axis::Of(*axis);
    if (const ChartItemLabel* values = itemLabel()) d.values = ChartDrawing::Values::Of(*values);
    return d;
}

void Chart::Draw(cairo_t* a_cr, Rect a_rect) const {
    ChartDrawn drawn;
    DrawChart(a_cr, Copy(a_rect), m_labelCache, m_mask, drawn);
    Took(drawn);
}

void Chart::Took(ChartDrawn& a_drawn) const {
    m_drawnLabels = std::move(a_drawn.labels);
    for (const auto& [cause, line] : a_drawn.warnings) LogOnce(cause, line);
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
