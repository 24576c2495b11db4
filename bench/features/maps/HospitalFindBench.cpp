#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/core/AppData.h"
#include "app/core/DBFever.h"
#include "app/core/DataManager.h"
#include "bench/support/SmokeRun.h"
#include "features/maps/hospital/HospitalRow.h"
#include "features/maps/hospital/ViewHospitalFind.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/render/RenderSystem.h"
#include "tests/support/AppServer.h"
#include "tests/support/AppServerHospitals.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/TestEngine.h"
#include "tests/support/UiDriver.h"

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
        DataManager::ResetForTests();
        Config::Init();
        Language::ResetForTests();
        Locale::ResetForTests();
        AppData::ResetForTests();
        {
            test::NetworkWorld world;
            world.fake().ints["LANGUAGE_TYPE"] = 0;
            test::AppServer server(world.server);
            test::ScopedAppServerConfig config(server);
            test::HospitalFake fake;
            fake.SetRows(test::HospitalFake::NumberedRows(500));
            fake.Install(server);
            AppData::current().dbFever->Init(77, {world.engine.te().dataFolder(),
                                                  test::TestEngine::SourceFolder() / "resources" / "assets"});
            test::UiDriver ui(world.engine.te());
            ui.SetScreenSize(1080, 1920);
            world.engine.te().engine().Extension<engine::RenderSystem>();
            Navigation* nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
            world.engine.StepFrame();
            nav->PushView("ViewHospitalFind");
            world.engine.StepFrame();
            ViewHospitalFind* view = ViewHospitalFind::current();
            HScrollRect* list = view ? view->m_scrollRect.Get() : nullptr;
            if (!list) {
                state.SkipWithError("the screen did not open");
                break;
            }
            auto settled = [&] { return !view->m_bRequestingList && !list->IsListUpdating(); };
            world.StepUntil(settled);
            state.ResumeTiming();
            int pages = 1, framesBinding = 0;
            while (view->m_dataListCur->Count() < 500 && pages < 20) {
                // Where a user is when the next page is asked for: at the bottom, the rows above out of
                // sight.
                list->scrollRect->SetVerticalNormalizedPosition(0);
                list->UpdateScrollItemsVisible();
                world.engine.StepFrame();
                view->OnScrollBottom();
                while (!settled()) {
                    const auto start = std::chrono::steady_clock::now();
                    world.engine.StepFrame();
                    const double ms =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                            .count();
                    longest = std::max(longest, ms);
                    if (list->IsListUpdating()) ++framesBinding;
                }
                ++pages;
            }
            bindFrames = static_cast<double>(framesBinding) / (pages - 1);
            state.PauseTiming();
            shown = list->ItemList().size();
        }
        AppData::ResetForTests();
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
