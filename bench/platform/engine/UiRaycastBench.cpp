#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;

namespace {

// 2,000 graphics on two canvases: 40 x 25 cells, each a background image with an icon on it.
struct Wall {
    vesko::test::TestEngine te{60};
    std::vector<RectTransform*> icons;
    Wall() {
        for (int c = 0; c < 2; ++c) {
            Object* canvas = Object::Create("Canvas" + std::to_string(c));
            canvas->AddComponent<RectTransform>();
            canvas->AddComponent<Canvas>()->SetSortingOrder(c);
            canvas->AddComponent<GraphicRaycaster>();
            for (int i = 0; i < 500; ++i) {
                Object* cell = Object::Create("Cell", canvas);
                cell->AddComponent<RectTransform>()->Set({0, 0}, {0, 0}, {0, 0},
                                                         {(i % 20) * 54.f, (i / 20) * 76.f}, {50, 70});
                cell->AddComponent<Image>();
                Object* icon = Object::Create("Icon", cell);
                icons.push_back(icon->AddComponent<RectTransform>());
                icons.back()->SetSizeDelta({20, 20});
                icon->AddComponent<Image>();
            }
        }
        te.StepFrame();
    }
};

// A hit test at a point over 2,000 graphics with nothing changed since the last one (target: under 50 us).
void BM_RaycastOverTwoThousandGraphics(benchmark::State& state) {
    Wall wall;
    EventSystem* es = EventSystem::current();
    std::vector<RaycastResult> hits;
    for (auto _ : state) {
        hits.clear();
        es->RaycastAll({565, 1023}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    if (hits.size() != 4) state.SkipWithError("expected an icon and a cell on each canvas");
}
BENCHMARK(BM_RaycastOverTwoThousandGraphics)->Unit(benchmark::kMicrosecond);

// The same after one icon moved, so the hit lists are rebuilt first (once per frame with movement).
void BM_RaycastAfterAGraphicMoved(benchmark::State& state) {
    Wall wall;
    EventSystem* es = EventSystem::current();
    std::vector<RaycastResult> hits;
    float x = 0;
    for (auto _ : state) {
        x = x == 0 ? 1.f : 0.f;
        wall.icons[7]->SetAnchoredPosition({x, 0});
        hits.clear();
        es->RaycastAll({565, 1023}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RaycastAfterAGraphicMoved)->Unit(benchmark::kMicrosecond);

// Closing a screen of 500 rows, each a button with a label, an icon and a further 17 graphics (10,000
// objects): the frame that destroys them (target: well under 16 ms).
void BM_CloseAScreenOfTenThousandObjects(benchmark::State& state) {
    vesko::test::TestEngine te{60};
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Object* canvas = Object::Create("Screen");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        for (int i = 0; i < 500; ++i) {
            Object* row = Object::Create("Row", canvas);
            row->AddComponent<RectTransform>()->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, -i * 80.f}, {0, 76});
            row->AddComponent<Image>();
            row->AddComponent<Button>();
            Object::Create("Label", row)->AddComponent<Text>()->SetText("row");
            for (int j = 0; j < 18; ++j) Object::Create("Cell", row)->AddComponent<Image>();
        }
        te.StepFrame();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Object::Destroy(canvas);
        te.StepFrame();
        longest = std::max(
            longest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_CloseAScreenOfTenThousandObjects)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
