#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/phone/chart/Chart.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using namespace vesko::phone;

namespace {

// What the series of a chart draw.
enum class Drawn { Everything, NoSeries, LinesOnly, MarksOnly, WithValueLabels };

Chart* MakeChart(vesko::test::RenderWorld& a_w, const char* a_name, Rect a_rect, Drawn a_drawn) {
    Object* o = Object::Create(a_name, a_w.canvasObject);
    vesko::test::RenderWorld::Place(o, a_rect);
    auto* chart = o->AddComponent<Chart>();
    chart->SetColor({1, 1, 1, 1});
    auto* h = o->AddComponent<ChartHorizontalAxis>();
    auto* v = o->AddComponent<ChartVerticalAxis>();
    auto* values = o->AddComponent<ChartItemLabel>();
    values->On = a_drawn == Drawn::WithValueLabels;
    values->Decimals = 1;
    h->MainDivisions = 9;
    v->MainDivisions = 9;
    for (int i = 0; i < 10; ++i)
        h->SetLabel(i * 1000 / 9.0, "12-0" + std::to_string(i % 9) + "\n" + std::to_string(i) + ":00");
    chart->SetHorizontalView(0, 1000);
    chart->SetVerticalView(32, 10);
    if (a_drawn == Drawn::NoSeries) return chart;
    for (const char* name : {"Chart01", "Chart02"}) {
        if (a_drawn != Drawn::Everything && a_drawn != Drawn::WithValueLabels) {
            auto* c = Object::Create(name, o)->AddComponent<ChartCategory>();
            c->CategoryName = name;
            if (a_drawn == Drawn::LinesOnly) c->PointShape = ChartPointShape::None;
            if (a_drawn == Drawn::MarksOnly) c->LineWidth = 0;
        }
        chart->BeginBatch();
        for (int i = 0; i < 1000; ++i) chart->AddPoint(name, i, 37 + std::sin(i / 30.0) * 2);
        chart->SetValueTextOn(name, a_drawn == Drawn::WithValueLabels);
        chart->EndBatch();
    }
    return chart;
}

void RedrawEveryFrame(benchmark::State& a_state, Drawn a_drawn) {
    vesko::test::RenderWorld w(1080, 1200);
    Chart* a = MakeChart(w, "Fever", {0, 600, 1080, 600}, a_drawn);
    Chart* b = MakeChart(w, "Reducer", {0, 0, 1080, 600}, a_drawn);
    w.te.StepFrame();
    for (auto _ : a_state) {
        a->MarkDirty();
        b->MarkDirty();
        w.te.StepFrame();
    }
}

}  // namespace

// Two charts of 2,000 points each (two series of 1,000, lines 3 px wide and 12 px circles) and 20 axis
// labels each at 1080 x 600, drawn again every frame.
static void BM_ChartFullRedraw(benchmark::State& a_state) { RedrawEveryFrame(a_state, Drawn::Everything); }
BENCHMARK(BM_ChartFullRedraw)->Unit(benchmark::kMillisecond);

// The same frames without series: the frame itself, the grid and the labels.
static void BM_ChartFullRedrawWithoutSeries(benchmark::State& a_state) {
    RedrawEveryFrame(a_state, Drawn::NoSeries);
}
BENCHMARK(BM_ChartFullRedrawWithoutSeries)->Unit(benchmark::kMillisecond);

// The same frames with the series' lines only, and with their marks only.
static void BM_ChartFullRedrawLinesOnly(benchmark::State& a_state) {
    RedrawEveryFrame(a_state, Drawn::LinesOnly);
}
BENCHMARK(BM_ChartFullRedrawLinesOnly)->Unit(benchmark::kMillisecond);
static void BM_ChartFullRedrawMarksOnly(benchmark::State& a_state) {
    RedrawEveryFrame(a_state, Drawn::MarksOnly);
}
BENCHMARK(BM_ChartFullRedrawMarksOnly)->Unit(benchmark::kMillisecond);

// The same frames with a value label over each point (values of one decimal, 41 texts in all), as the
// clinic viewer's chart draws them.
static void BM_ChartFullRedrawWithValueLabels(benchmark::State& a_state) {
    RedrawEveryFrame(a_state, Drawn::WithValueLabels);
}
BENCHMARK(BM_ChartFullRedrawWithValueLabels)->Unit(benchmark::kMillisecond);

// 10,000 points added in one batch, without a drawing in between.
static void BM_ChartBatchOfPoints(benchmark::State& a_state) {
    vesko::test::RenderWorld w(400, 300);
    Object* o = Object::Create("Chart", w.canvasObject);
    auto* chart = o->AddComponent<Chart>();
    for (auto _ : a_state) {
        chart->BeginBatch();
        chart->ClearCategory("Chart01");
        for (int i = 0; i < 10000; ++i) chart->AddPoint("Chart01", i, 37);
        chart->EndBatch();
    }
}
BENCHMARK(BM_ChartBatchOfPoints)->Unit(benchmark::kMillisecond);
