/*
 * Measures a list that fills itself over several frames, first while it builds 1,000 rows and then
 * while a pointer drags through them. Both benchmarks create a fresh DiaryList per iteration with
 * the clock paused, call UpdateList and step frames until IsListUpdating turns false. The frames
 * of interest go through TimedFrame one by one, because an average would hide a single slow one.
 * Each then checks the content's size or position, so a list that did nothing is reported as an
 * error.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/support/SmokeRun.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/UiDriver.h"

using namespace vesko;
using namespace vesko::engine;

namespace {

// Where the two anchors differ on an axis, the rect stretches with its parent and a_size is added
// to that stretch: {0, 0} between anchors {0, 0} and {1, 1} fills the parent. Callers that need
// the Object take it from the returned transform.
RectTransform* Rect(Object* a_parent, const std::string& a_name, Vec2 a_min, Vec2 a_max, Vec2 a_pivot,
                    Vec2 a_pos, Vec2 a_size) {
    Object* o = Object::Create(a_name, a_parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->Set(a_min, a_max, a_pivot, a_pos, a_size);
    return rt;
}

// A diary list screen: a full-screen list whose rows (100 high) have a background, an icon, a title and a
// date, the icon hidden far from the view.
struct DiaryList {
    // ui is constructed from de.te(), so de must stay declared before it.
    test::DispatcherEngine de{60};
    test::UiDriver ui{de.te()};
    HScrollRect* list = nullptr;

    DiaryList() {
        ui.SetScreenSize(1080, 1920);
        Object* canvas = Object::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        Object* view = &Rect(canvas, "List", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})->object();
        // Inactive while it is wired up, so that its components first run with the content, row
        // and holder already set.
        view->SetActive(false);
        view->AddComponent<Image>();
        view->AddComponent<Mask>();
        RectTransform* content = Rect(view, "Content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
        auto* layout = content->object().AddComponent<VerticalLayoutGroup>();
        // Rows keep their own height of 100 instead of being resized, and the fitter below then
        // makes the content as high as all of them together.
        layout->SetChildControlHeight(false);
        layout->SetChildForceExpandHeight(false);
        content->object().AddComponent<ContentSizeFitter>()->SetVerticalFit(
            ContentSizeFitter::FitMode::PreferredSize);
        auto* scroll = view->AddComponent<ScrollRectFaster>();
        scroll->SetContent(content);
        scroll->SetHorizontal(false);

        Object* holder = &Rect(view, "TemporaryItems", {0, 0}, {0, 0}, {.5f, .5f}, {0, 0}, {0, 0})->object();
        // The template row lives under an inactive holder, so it is neither drawn nor updated
        // itself.
        holder->SetActive(false);
        Object* row = &Rect(holder, "Row", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 100})->object();
        row->AddComponent<Image>();
        Object* icon = &Rect(row, "Icon", {0, .5f}, {0, .5f}, {0, .5f}, {20, 0}, {80, 80})->object();
        icon->AddComponent<Image>();
        for (const char* name : {"TextTitle", "TextDate"}) {
            // Stretched over the row, less 140 in width and moved 60 to the right: in a row 1080
            // wide the text runs from 130 to 1070, clear of the icon at 20 to 100.
            auto* text = Rect(row, name, {0, 0}, {1, 1}, {.5f, .5f}, {60, 0}, {-140, 0})
                             ->object()
                             .AddComponent<Text>();
            text->SetText(name);
        }
        auto* item = row->AddComponent<HScrollItem>();
        item->AllowInactiveObjects.emplace_back(icon);

        list = view->AddComponent<HScrollRect>();
        list->ScrollItemObj.Reset(row);
        list->TemporaryItems.Reset(RectTransform::Of(*holder));
        list->OnItemUpdate.AddListener([](int a_n, HScrollItem* a_row, RectTransform*) {
            // The result of FindChild is used unchecked, so the row must keep a child named
            // TextTitle.
            if (Text* t = a_row->object().FindChild("TextTitle")->GetComponent<Text>())
                t->SetText("Fever " + std::to_string(a_n));
        });
        view->SetActive(true);
        // An engine's first text layout loads its fonts; in the application a screen's own texts have done
        // that before any list builds.
        if (const Text* title = row->FindChild("TextTitle")->GetComponent<Text>()) title->DrawLayout();
        de.StepFrame();
    }

    RectTransform* Content() const { return RectTransform::Of(*list->object().FindChild("Content")); }

    // One frame, in milliseconds of wall time.
    double TimedFrame() {
        const auto start = std::chrono::steady_clock::now();
        de.StepFrame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
};

// 1,000 rows at the default ten a frame (target: no frame over 8 ms). Reports the frames the update took and
// its longest frame.
void BM_BuildThousandRows(benchmark::State& state) {
    double longest = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DiaryList l;
        state.ResumeTiming();
        l.list->UpdateList(1000);
        int n = 0;
        // Ten rows a frame need about 100 frames; the cap of 1,000 ends the loop if the update
        // never finishes.
        while (l.list->IsListUpdating() && n < 1000) {
            longest = std::max(longest, l.TimedFrame());
            ++n;
        }
        // Overwritten in each iteration, so the counter shows the last build, whereas longest
        // covers all of them.
        frames = n;
        // Lets the layout settle before the height is checked: 1,000 rows of 100 make 100,000.
        // These frames are not part of longest.
        l.de.te().StepFrames(3);
        if (l.list->ItemList().size() != 1000 || l.Content()->rect().height != 100000)
            state.SkipWithError("the list did not build and lay out its rows");
    }
    state.counters["frames"] = frames;
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_BuildThousandRows)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

// Dragging through the built list for 300 frames (target: longest frame under 8 ms, drawing aside).
void BM_ScrollThousandRows(benchmark::State& state) {
    double longest = 0, total = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DiaryList l;
        l.list->UpdateList(1000);
        while (l.list->IsListUpdating()) l.de.StepFrame();
        l.de.te().StepFrames(10);  // the rows freeze and the content layout stops
        state.ResumeTiming();
        Vec2 at{540, 300};
        float farthest = 0;
        l.ui.Press(at);
        for (int i = 0; i < 300; ++i) {
            // 150 steps of 40 take the pointer from y 300 up to 6300, and the other 150 bring it
            // back to 300.
            at.y += i < 150 ? 40.f : -40.f;
            l.ui.MoveTo(at);
            const double ms = l.TimedFrame();
            longest = std::max(longest, ms);
            total += ms;
            ++frames;
            // The drag ends where it began, so the final position would prove nothing; the
            // farthest one shows that the list moved.
            farthest = std::max(farthest, l.Content()->anchoredPosition().y);
        }
        l.ui.Release();
        if (farthest < 4000) state.SkipWithError("the drag did not scroll the list");
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["mean_frame_ms"] = frames ? total / frames : 0;
}
BENCHMARK(BM_ScrollThousandRows)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

}  // namespace
