#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/phone/chart/Chart.h"
#include "tests/platform/engine/render/RenderFixture.h"

using namespace vesko::engine;
using namespace vesko::phone;

namespace {

Chart* MakeChart(vesko::test::RenderWorld& a_w, const char* a_name, Rect a_rect) {
    Object* o = Object::Create(a_name, a_w.canvasObject);
    vesko::test::RenderWorld::Place(o, a_rect);
    auto* chart = o->AddComponent<Chart>();
    chart->SetColor({1, 1, 1, 1});
    auto* h = o->AddComponent<ChartHorizontalAxis>();
    auto* v = o->AddComponent<ChartVerticalAxis>();
    o->AddComponent<ChartItemLabel>()->On = false;
    h->MainDivisions = 9;
    v->MainDivisions = 9;
    for (int i = 0; i < 10; ++i)
        h->SetLabel(i * 1000 / 9.0, "12-0" + std::to_string(i % 9) + "\n" + std::to_string(i) + ":00");
    chart->SetHorizontalView(0, 1000);
    chart->SetVerticalView(32, 10);
    for (const char* name : {"Chart01", "Chart02"}) {
        chart->BeginBatch();
        for (int i = 0; i < 1000; ++i) chart->AddPoint(name, i, 37 + std::sin(i / 30.0) * 2);
        chart->EndBatch();
    }
    return chart;
}

}  // namespace

// Two charts of 2,000 points each and 20 axis labels each at 1080 x 600, drawn again every frame.
static void BM_ChartFullRedraw(benchmark::State& a_state) {
    vesko::test::RenderWorld w(1080, 1200);
    Chart* a = MakeChart(w, "Fever", {0, 600, 1080, 600});
    Chart* b = MakeChart(w, "Reducer", {0, 0, 1080, 600});
    w.te.StepFrame();
    for (auto _ : a_state) {
        a->MarkDirty();
        b->MarkDirty();
        w.te.StepFrame();
    }
}
BENCHMARK(BM_ChartFullRedraw)->Unit(benchmark::kMillisecond);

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
