/*
 * Measures how smoothly the side menu slides in, frame by frame. Every iteration sets up its own
 * engine, screen and Navigation, pushes the menu and steps frames until it reports itself open,
 * sorting the frame times into the opening frame and the sliding ones. The results are the
 * counters; the benchmark's own time covers the whole opening.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "bench/support/SmokeRun.h"
#include "features/home/PopupMenu.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/render/RenderSystem.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/UiDriver.h"

using namespace vesko;

namespace {

// The side menu pushed over an empty screen; measures every frame from the push until the panel has arrived
// (target: no frame over 16 ms during the slide-in). Argument 1 draws
// every frame, 0 leaves the drawing out.
void BM_MenuSlideIn(benchmark::State& state) {
    // longest and opening keep the worst value of all iterations, whereas median and frames hold
    // those of the last one.
    double longest = 0, median = 0, frames = 0, opening = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before the engine and therefore destroyed after it, so the hooks outlast
        // everything that runs in the engine.
        test::ScopedAppHooks hooks;
        test::DispatcherEngine de(60);
        test::UiDriver ui(de.te());
        ui.SetScreenSize(1080, 1920);
        if (state.range(0)) de.te().engine().Extension<engine::RenderSystem>();
        Language::SetLANGUAGE_TYPE(1);
        Navigation* nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        de.StepFrame();
        state.ResumeTiming();
        if (nav) nav->PushPopup("PopupMenu", HParams(), false);
        std::vector<double> ms;
        int n = 0;
        // At least one frame runs, since the menu cannot be judged before; 600 frames end the wait
        // if it never opens.
        do {
            const auto start = std::chrono::steady_clock::now();
            de.StepFrame();
            const double frame =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The slide: the frames that start with the panel moving (the push's frame builds the menu
            // first).
            if (PopupMenu* menu = PopupMenu::current(); menu && menu->isSliding())
                ms.push_back(frame);
            else if (n == 0)
                opening = std::max(opening, frame);
            ++n;
        } while (n < 600 && !(PopupMenu::current() && PopupMenu::current()->isOpen()));
        // Keeps back() and the median index valid when no frame was seen sliding.
        if (ms.empty()) ms.push_back(0);
        state.PauseTiming();
        if (!PopupMenu::current() || !PopupMenu::current()->isOpen())
            state.SkipWithError("the menu did not open");
        frames = n;
        std::sort(ms.begin(), ms.end());
        longest = std::max(longest, ms.back());
        // With an even count this takes the upper of the two middle values: of 4 sorted times, the
        // third.
        median = ms[ms.size() / 2];
        if (nav) nav->PopPopupAll(true);
        for (int i = 0; i < 3; ++i) de.StepFrame();
        AppData::ResetForTests();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["opening_frame_ms"] = opening;
    state.counters["longest_slide_frame_ms"] = longest;
    state.counters["median_slide_frame_ms"] = median;
}
// A set iteration count replaces the library's own search for one, which would repeat the costly
// set-up many times.
BENCHMARK(BM_MenuSlideIn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

}  // namespace
