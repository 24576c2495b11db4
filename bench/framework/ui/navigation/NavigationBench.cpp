#include <benchmark/benchmark.h>

#include <string>

#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/DispatcherEngine.h"

using namespace vesko::engine;
using vesko::HView;
using vesko::Navigation;

namespace {

Object* Rect(Object* a_parent, const std::string& a_name, Vec2 a_pos, Vec2 a_size) {
    RectTransform* rt = Object::Create(a_name, a_parent)->AddComponent<RectTransform>();
    rt->Set({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, a_pos, a_size);
    return &rt->object();
}

Object* WithImage(Object* a_o) {
    a_o->AddComponent<Image>();
    return a_o;
}

Object* WithText(Object* a_o, const std::string& a_text) {
    a_o->AddComponent<Text>()->SetText(a_text);
    return a_o;
}

Object* WithButton(Object* a_o) {
    auto* image = a_o->AddComponent<Image>();
    a_o->AddComponent<Button>()->SetTargetGraphic(image);
    return a_o;
}

// A screen of 300 objects, kept under an inactive holder as the source of clones: a scaled canvas with a
// body, a header of 7 objects and 29 rows of 10 (background, icon, title, detail, a button and its label, two
// separators, a badge and its number).
Object* MakeScreen(Object* a_holder, const std::string& a_name) {
    Object* root = Object::Create(a_name, a_holder);
    root->AddComponent<HView>();
    Object* canvasObject = Object::Create("Canvas", root);
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080, 1920});
    Object* body = WithImage(Rect(canvasObject, "Body", {0, 0}, {1080, 1920}));
    Object* header = WithImage(Rect(body, "Header", {0, 900}, {1080, 120}));
    WithText(Rect(WithButton(Rect(header, "Back", {-480, 0}, {100, 100})), "Label", {0, 0}, {100, 100}), "<");
    WithText(Rect(header, "Title", {0, 0}, {600, 100}), "Temperature");
    WithText(Rect(WithButton(Rect(header, "Menu", {480, 0}, {100, 100})), "Label", {0, 0}, {100, 100}), "=");
    WithImage(Rect(header, "Shadow", {0, -60}, {1080, 4}));
    for (int r = 0; r < 29; ++r) {
        Object* row = WithImage(Rect(body, "Row" + std::to_string(r), {0, 800.f - r * 60}, {1000, 56}));
        WithImage(Rect(row, "Icon", {-450, 0}, {48, 48}));
        WithText(Rect(row, "Title", {-200, 10}, {400, 30}), "Reading " + std::to_string(r));
        WithText(Rect(row, "Detail", {-200, -14}, {400, 20}), "37.2 C at 08:40");
        WithText(Rect(WithButton(Rect(row, "Btn", {380, 0}, {160, 48})), "Label", {0, 0}, {160, 48}), "Edit");
        WithImage(Rect(row, "SepTop", {0, 28}, {1000, 1}));
        WithImage(Rect(row, "SepBottom", {0, -28}, {1000, 1}));
        WithText(Rect(WithImage(Rect(row, "Badge", {250, 0}, {40, 40})), "Count", {0, 0}, {40, 40}), "3");
    }
    return root;
}

int CountObjects(const Object& a_root) {
    int n = 0;
    a_root.Walk(true, [&](const Object&) {
        ++n;
        return true;
    });
    return n;
}

// A navigation over a base screen, at rest, and the source of the screen the benchmarks push.
struct World {
    vesko::test::DispatcherEngine de{60};
    Object* holder = nullptr;
    Object* source = nullptr;
    Navigation* nav = nullptr;

    World() {
        holder = Object::Create("Sources");
        holder->SetActive(false);
        source = MakeScreen(holder, "Pushed");
        nav = Object::Create("Navigation")->AddComponent<Navigation>();
        nav->PushView(Instance(MakeScreen(holder, "Base")));
        Settle();
    }
    HView* Instance(Object* a_source) {
        return Object::Instantiate(*a_source, &nav->object())->GetComponent<HView>();
    }
    void Settle() { de.StepPasses(4); }
    // A fresh screen pushed over the base one, at rest: what the pop benchmarks take apart.
    HView* PushSettled() {
        HView* view = Instance(source);
        nav->PushView(view);
        Settle();
        return view;
    }
};

// Instantiating the 300-object screen and pushing it over the base screen, which is hidden (target: under
// 3 ms).
void BM_PushView300(benchmark::State& state) {
    World w;
    state.counters["objects"] = CountObjects(*w.source);
    for (auto _ : state) {
        HView* view = w.Instance(w.source);
        w.nav->PushView(view);
        state.PauseTiming();
        w.nav->PopView(view, true);
        w.Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PushView300)->Unit(benchmark::kMicrosecond);

// Pops a settled 300-object screen every round, timing the pop and the a_nTimedPasses dispatcher passes
// after it, then a_nUntimedPasses more without the clock.
void PopView300(benchmark::State& state, int a_nTimedPasses, int a_nUntimedPasses) {
    World w;
    for (auto _ : state) {
        state.PauseTiming();
        HView* view = w.PushSettled();
        state.ResumeTiming();
        w.nav->PopView(view, true);
        if (a_nTimedPasses > 0) w.de.StepPasses(a_nTimedPasses);
        if (a_nUntimedPasses > 0) {
            state.PauseTiming();
            w.de.StepPasses(a_nUntimedPasses);
            state.ResumeTiming();
        }
    }
}

// Popping it again: hidden at once, the base screen shown and announced (target: under 3 ms).
void BM_PopView300(benchmark::State& state) { PopView300(state, 0, 4); }
BENCHMARK(BM_PopView300)->Unit(benchmark::kMicrosecond);

// The frames of the pop up to the third dispatcher pass, where the engine destroys the screen for good.
void BM_PopView300UntilDestroyed(benchmark::State& state) { PopView300(state, 3, 0); }
BENCHMARK(BM_PopView300UntilDestroyed)->Unit(benchmark::kMicrosecond);

// A frame of the navigation with one 300-object screen at rest, nothing to redraw (target: under 0.3 ms).
void BM_IdleFrameOneScreen(benchmark::State& state) {
    World w;
    w.de.te().StepSeconds(1);
    state.counters["fps"] = w.de.te().engine().targetFrameRate();
    for (auto _ : state) w.de.StepFrame();
}
BENCHMARK(BM_IdleFrameOneScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
