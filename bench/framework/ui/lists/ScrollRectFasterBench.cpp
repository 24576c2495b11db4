#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/ui/lists/ScrollRectFaster.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using namespace vesko::engine;

namespace {

// Twenty scroll views side by side (a page view's pages with their lists), each over 50 rows.
struct Lists {
    test::TestEngine te{60};
    std::vector<ScrollRectFaster*> scrolls;
    Lists() {
        Object* canvas = Object::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        for (int i = 0; i < 20; ++i) {
            Object* view = Object::Create("Scroll" + std::to_string(i), canvas);
            view->AddComponent<RectTransform>()->Set({0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
            view->AddComponent<Image>();
            Object* content = Object::Create("Content", view);
            auto* rt = content->AddComponent<RectTransform>();
            rt->Set({0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 50 * 200.f});
            for (int r = 0; r < 50; ++r) {
                Object* row = Object::Create("Row", content);
                row->AddComponent<RectTransform>()->Set({0, 1}, {1, 1}, {.5f, 1}, {0, -200.f * r}, {0, 190});
                row->AddComponent<Image>();
            }
            auto* s = view->AddComponent<ScrollRectFaster>();
            s->SetContent(rt);
            scrolls.push_back(s);
        }
        te.StepFrame();
    }
};

// A frame of a screen whose scroll views all rest: the per-frame step must stay cheap (target: under
// 100 us for the whole frame).
void BM_FrameWithRestingScrollViews(benchmark::State& state) {
    Lists l;
    for (auto _ : state) l.te.StepFrame();
}
BENCHMARK(BM_FrameWithRestingScrollViews)->Unit(benchmark::kMicrosecond);

// A frame in which one of them carries on after a flick.
void BM_FrameWithOneFlickedScrollView(benchmark::State& state) {
    Lists l;
    for (auto _ : state) {
        l.scrolls[3]->SetVelocity({0, 4000});
        l.te.StepFrame();
    }
}
BENCHMARK(BM_FrameWithOneFlickedScrollView)->Unit(benchmark::kMicrosecond);

}  // namespace
