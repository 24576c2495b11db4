#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/features/maps/MapsBenchWorld.h"
#include "bench/support/SmokeRun.h"
#include "features/maps/hospital/HospitalRow.h"
#include "features/maps/hospital/ViewHospitalFind.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "tests/support/AppServerHospitals.h"

using namespace vesko;

namespace {

// The options text and the distance text of 1,000 rows (target: under 2 ms).
void BM_OptionsAndDistance1000(benchmark::State& state) {
    HKeyValueData favorites;
    for (int i = 0; i < 20; ++i) favorites.SetChild("H" + std::to_string(i), "name");
    std::vector<HKeyValueDataNode::Ptr> rows;
    for (const auto& row : test::HospitalFake::NumberedRows(1000)) {
        auto node = HKeyValueDataNode::Create();
        for (const auto& [key, value] : row) node->SetChild(key, value);
        rows.push_back(node);
    }
    for (auto _ : state) {
        size_t length = 0;
        for (int i = 0; i < 1000; ++i) {
            if (state.range(0) != 2)
                length +=
                    hospital::FinderOptions(i % 5, i % 2, i % 2 ? "D001" : "ALL", i % 2, &favorites).size();
            if (state.range(0) != 1)
                length += hospital::DistanceText(37.529808, 126.96474, *rows[static_cast<size_t>(i)]).size();
        }
        benchmark::DoNotOptimize(length);
    }
}
// Argument 0 both, 1 the options alone, 2 the distances alone.
BENCHMARK(BM_OptionsAndDistance1000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// 500 rows paged 50 at a time from the loopback fake on the packaged screen, drawn every frame (target: no
// frame over 16 ms). Reports the longest frame and the frames the list took to bind a page.
void BM_Page500Rows(benchmark::State& state) {
    double longest = 0, bindFrames = 0;
    size_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // Declared first: the server's handler calls into it until the server is gone.
            test::HospitalFake fake;
            bench::MapsBenchWorld run;
            fake.SetRows(test::HospitalFake::NumberedRows(500));
            fake.Install(run.server);
            run.InitDiary();
            run.Open("ViewHospitalFind");
            ViewHospitalFind* view = ViewHospitalFind::current();
            HScrollRect* list = view ? view->m_scrollRect.Get() : nullptr;
            if (!list) {
                state.SkipWithError("the screen did not open");
                break;
            }
            auto settled = [&] { return !view->m_bRequestingList && !list->IsListUpdating(); };
            run.world.StepUntil(settled);
            state.ResumeTiming();
            int pages = 1, framesBinding = 0;
            while (view->m_dataListCur->Count() < 500 && pages < 20) {
                // Where a user is when the next page is asked for: at the bottom, the rows above out of
                // sight.
                list->scrollRect->SetVerticalNormalizedPosition(0);
                list->UpdateScrollItemsVisible();
                run.world.engine.StepFrame();
                view->OnScrollBottom();
                while (!settled()) {
                    longest = std::max(longest, bench::TimedFrame(run.world.engine));
                    if (list->IsListUpdating()) ++framesBinding;
                }
                ++pages;
            }
            bindFrames = static_cast<double>(framesBinding) / (pages - 1);
            state.PauseTiming();
            shown = list->ItemList().size();
        }
        if (shown != 500u) {
            state.SkipWithError(("not every row was shown: " + std::to_string(shown)).c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["frames_per_page"] = bindFrames;
}
BENCHMARK(BM_Page500Rows)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

}  // namespace
