/*
 * Measures the diary timeline on a filled World: opening the screen, filling a single row from
 * many records, and switching a filter over 300 rows. The two screen benchmarks push the view
 * through Navigation, step engine frames until Loaded accepts the list, and report manual
 * wall-clock time beside the longest single frame. The row benchmark needs no screen and hands the
 * records straight to DiaryEntryDisplay, on a row built from its template. Each benchmark makes
 * its own World and stops with an error if filling it failed.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/features/fever/FeverDiaryWorld.h"
#include "features/home/timeline/DiaryEntryDisplay.h"
#include "features/home/timeline/ViewTimeline.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/Button.h"

using namespace vesko;
using namespace vesko::bench;

namespace {

// The row count must equal the record count, so a page that has arrived but is not yet fully
// turned into rows does not pass. An empty list does not pass either: waiting on one runs
// StepUntil into its time limit.
bool Loaded(const ViewTimeline* a_view) {
    return a_view && !a_view->m_bRequestingList && a_view->m_scrollRect &&
           static_cast<int>(a_view->m_scrollRect->ItemList().size()) == a_view->m_dataList.Count() &&
           a_view->m_dataList.Count() > 0;
}

// Steps frames until the condition holds (for at most 20 s of real time), keeping the longest frame; between
// frames the diary's worker gets the processor.
template <class F>
bool StepUntil(World& a_w, F a_done, double& a_dLongestMs) {
    // The limit is checked between frames, so one slow frame can overrun it. A condition that
    // holds at once returns true without a frame, and a_dLongestMs is only raised, so the caller
    // must set its starting value.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (!a_done()) {
        if (Clock::now() > end) return false;
        const Clock::time_point start = Clock::now();
        a_w.de.StepFrame();
        a_dLongestMs = std::max(a_dLongestMs, Ms(Clock::now() - start));
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

// Pushing "ViewTimeline" on the 20,000-record diary until its first page of 100 rows is drawn. Targets: under
// 100 ms in all, no frame over 16 ms ("longest_frame_ms").
static void BM_OpenTimeline(benchmark::State& a_state) {
    World w;
    DataManager::SetBool("TUTORIAL_03_SKIP", true);
    if (!w.ok) {
        a_state.SkipWithError("filling failed");
        return;
    }
    // The first opening also reads and builds the templates; it is reported on its own.
    double first = -1;
    double longest = 0;
    for (auto _ : a_state) {
        double frame = 0;
        const Clock::time_point start = Clock::now();
        Navigation::current()->PushView("ViewTimeline");
        const bool done = StepUntil(
            w, [] { return Loaded(ViewTimeline::current()); }, frame);
        // A negative value marks that no opening has been recorded yet. With a single iteration
        // the later openings' longest frame therefore stays 0.
        if (first < 0)
            first = frame;
        else
            longest = std::max(longest, frame);
        a_state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!done) {
            const ViewTimeline* v = ViewTimeline::current();
            // Static, so the characters outlive this block after their pointer is handed over.
            static std::string why;
            why = !v ? "no timeline"
                     : "loading " + std::to_string(v->m_bRequestingList) + ", records " +
                           std::to_string(v->m_dataList.Count()) + ", rows " +
                           std::to_string(v->m_scrollRect ? v->m_scrollRect->ItemList().size() : 0);
            a_state.SkipWithError(why.c_str());
            break;
        }
        // The iteration's time is already set, so closing the view does not count towards it. The
        // view has to go before the next push, or Loaded could be met by the old list.
        a_state.PauseTiming();
        if (ViewTimeline* v = ViewTimeline::current()) Navigation::current()->PopView(v->ViewComponent.Get());
        w.de.StepPasses(3);
        a_state.ResumeTiming();
    }
    a_state.counters["longest_frame_ms"] = longest;
    a_state.counters["first_open_longest_frame_ms"] = first;
}
BENCHMARK(BM_OpenTimeline)->UseManualTime()->Unit(benchmark::kMillisecond);

// Filling one row from each of 1,000 mixed records (readings, doses, results, notes). Target: under 20 us a
// row ("us_per_row").
static void BM_UpdateListItem(benchmark::State& a_state) {
    World w;
    DataManager::SetBool("TUTORIAL_03_SKIP", true);
    if (!w.ok) {
        a_state.SkipWithError("filling failed");
        return;
    }
    auto tmpl = engine::Templates::Get(test::TestEngine::SourceFolder() / "resources" / "templates",
                                       "View/DiaryRow", nullptr);
    engine::Object* root = tmpl ? engine::Templates::Build(*tmpl, nullptr) : nullptr;
    HScrollItem* row = root ? root->GetComponent<HScrollItem>() : nullptr;
    if (!row) {
        a_state.SkipWithError("no row");
        return;
    }
    DiaryEntryDisplay::BindListItem(*row);
    HKeyValueData records =
        AppData::current().dbFever->GetMDDataItems(0, 7, {}, "order by date desc limit 0,1000");
    std::vector<HKeyValueDataNode::Ptr> list;
    // The records are adjusted and collected up front, which keeps the subtype change and the
    // indexing out of the timed loop.
    for (int i = 0; i < records.Count(); ++i) {
        HKeyValueDataNode::Ptr r = records[i];
        if (r->FindChild("type")->Value() == "3") r->SetChild("subtype", "3");
        list.push_back(r);
    }
    for (auto _ : a_state)
        for (const HKeyValueDataNode::Ptr& r : list) DiaryEntryDisplay::UpdateListItem(*r, *row, 0);
    a_state.SetItemsProcessed(a_state.iterations() * static_cast<int64_t>(list.size()));
    // The counter holds millions of rows per iteration; the flags multiply it by the iterations,
    // divide by the time and invert the result, giving microseconds per row. With 1,000 rows at 20
    // ms an iteration: 0.001 / 0.02 s = 0.05, inverted 20.
    a_state.counters["us_per_row"] =
        benchmark::Counter(static_cast<double>(list.size()) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine::Object::Destroy(root);
}
BENCHMARK(BM_UpdateListItem)->Unit(benchmark::kMillisecond);

// Switching the readings off and on again over 300 loaded rows, to the laid-out list. Target: no frame over
// 16 ms ("longest_frame_ms").
static void BM_FilterSwitch(benchmark::State& a_state) {
    World w;
    DataManager::SetBool("TUTORIAL_03_SKIP", true);
    if (!w.ok) {
        a_state.SkipWithError("filling failed");
        return;
    }
    Navigation::current()->PushView("ViewTimeline");
    double ignored = 0;
    StepUntil(
        w, [] { return Loaded(ViewTimeline::current()); }, ignored);
    ViewTimeline* view = ViewTimeline::current();
    // Page 1 is already loaded, so the two rounds wait for 200 and then 300 records. Loaded alone
    // could still be true for the old page right after scrolling, hence the exact count. A round
    // that times out is caught by the check for 300 below.
    for (int pages = 1; view && pages < 3; ++pages) {
        view->m_scrollRect->ScrollToBottom();
        const int want = 100 * (pages + 1);
        StepUntil(
            w, [&] { return Loaded(view) && view->m_dataList.Count() == want; }, ignored);
    }
    if (!view || view->m_dataList.Count() != 300) {
        a_state.SkipWithError("300 rows never loaded");
        return;
    }
    double longest = 0;
    for (auto _ : a_state) {
        // The face matching the present state is the one clicked, so the switch works from either
        // state. The click handler's own time competes for the longest frame like a stepped frame.
        ToggleButton* temp = view->m_toggleButtons[1].Get();
        const Clock::time_point start = Clock::now();
        (temp->On() ? temp->OnFaceButton() : temp->OffFaceButton())->onClick().Invoke();
        longest = std::max(longest, Ms(Clock::now() - start));
        // The number of frames is fixed, so the iteration time is the click plus five frames,
        // whether or not the list settles sooner.
        for (int frame = 0; frame < 5; ++frame) {
            const Clock::time_point f = Clock::now();
            w.de.StepFrame();
            longest = std::max(longest, Ms(Clock::now() - f));
        }
        a_state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    a_state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_FilterSwitch)->UseManualTime()->Unit(benchmark::kMillisecond);
