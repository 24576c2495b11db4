#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiScene.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;

namespace {

// A long list as a pane holds it: a canvas, a masked scroll viewport, and rows of a background, an icon
// and two labels each.
struct LongList {
    vesko::test::TestEngine te{60};
    Object* content = nullptr;
    std::vector<Object*> rows;
    explicit LongList(int a_nRows) {
        Object* canvas = Object::Create("Canvas");
        canvas->AddComponent<RectTransform>()->SetSizeDelta({1080, 1920});
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        Object* viewport = Object::Create("Viewport", canvas);
        viewport->AddComponent<RectTransform>()->SetSizeDelta({1080, 1600});
        viewport->AddComponent<RectMask2D>();
        content = Object::Create("Content", viewport);
        content->AddComponent<RectTransform>()->SetSizeDelta({1080, a_nRows * 90.f});
        for (int i = 0; i < a_nRows; ++i) rows.push_back(MakeRow(i));
        te.StepFrame();
    }
    Object* MakeRow(int a_i) {
        Object* row = Object::Create("Row" + std::to_string(a_i), content);
        row->AddComponent<RectTransform>()->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, -a_i * 90.f}, {0, 86});
        row->AddComponent<Image>();
        Object* icon = Object::Create("Icon", row);
        icon->AddComponent<RectTransform>()->SetSizeDelta({64, 64});
        icon->AddComponent<Image>();
        for (int t = 0; t < 2; ++t) {
            Object* label = Object::Create("Label" + std::to_string(t), row);
            label->AddComponent<RectTransform>()->SetSizeDelta({600, 36});
            label->AddComponent<Text>();
        }
        return row;
    }
};

// One frame's change of the tree in a long list: a row turned off or on, then the lists brought up to date.
void BM_UiSceneRowToggled(benchmark::State& state) {
    LongList list(static_cast<int>(state.range(0)));
    UiSystem& ui = *UiSystem::Current();
    benchmark::DoNotOptimize(ui.scene().items().size());  // the lists' first making is not a frame's
    size_t k = 0;
    for (auto _ : state) {
        Object* row = list.rows[k++ % list.rows.size()];
        row->SetActive(!row->activeSelf());
        benchmark::DoNotOptimize(ui.scene().items().size());
    }
}
BENCHMARK(BM_UiSceneRowToggled)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One frame's row added at the end of a long list, then the lists brought up to date.
void BM_UiSceneRowAdded(benchmark::State& state) {
    LongList list(static_cast<int>(state.range(0)));
    UiSystem& ui = *UiSystem::Current();
    benchmark::DoNotOptimize(ui.scene().items().size());
    int next = static_cast<int>(list.rows.size());
    for (auto _ : state) {
        list.MakeRow(next++);
        benchmark::DoNotOptimize(ui.scene().items().size());
    }
}
BENCHMARK(BM_UiSceneRowAdded)->Arg(300)->Arg(1000)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
