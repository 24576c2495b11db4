#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <type_traits>
#include <vector>

#include "app/core/model/AppData.h"
#include "bench/support/SmokeRun.h"
#include "features/account/ViewHealthInfo.h"
#include "features/account/ViewNotice.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Platform.h"
#include "platform/engine/render/RenderSystem.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/UiDriver.h"

using namespace vesko;

namespace {

// Rows dated around the "new" window, so that both looks of the mark are bound.
HKeyValueDataNode::Ptr Row(int a_nIndex, const char* a_szTitleKey, const char* a_szDateKey) {
    HKeyValueData row;
    row.SetChild("_id", std::to_string(a_nIndex + 1));
    row.SetChild(a_szTitleKey,
                 "Row " + std::to_string(a_nIndex) + " with a message of some length to lay out");
    row.SetChild(a_szDateKey, HString::ToDateTimeToA(HTime::Now().AddHours(-(a_nIndex % 96))));
    row.SetChild("link_url", "https://example.org/" + std::to_string(a_nIndex));
    row.SetChild("bbs_url", "https://example.org/" + std::to_string(a_nIndex));
    row.SetChild("type_v4", "1");
    return row.ToKeyValueDataNode();
}

// The packaged screen opened on a list of n rows already held (the notices' cache, or the articles of an
// earlier opening); measures the frames of the list's build, ten rows a frame (target: no binding frame
// over 16 ms).
// Argument 1 draws every frame, 0 leaves the drawing out.
template <class Script>
void RunListBuild(benchmark::State& state, const char* a_szView, int a_nRows) {
    double longest = 0, opening = 0, frames = 0;
    std::vector<double> binding;
    for (auto _ : state) {
        state.PauseTiming();
        test::ScopedAppHooks hooks;
        // The articles come from an earlier opening when there is no network; the notices from their cache.
        test::ScopedReachability network(std::is_same_v<Script, ViewHealthInfo>
                                             ? engine::NetworkReachability::NotReachable
                                             : engine::NetworkReachability::ViaLocalAreaNetwork);
        test::DispatcherEngine de(60);
        test::UiDriver ui(de.te());
        ui.SetScreenSize(1080, 1920);
        if (state.range(0)) de.te().engine().Extension<engine::RenderSystem>();
        Language::SetLANGUAGE_TYPE(1);
        ViewHealthInfo::ResetForTests();
        if constexpr (std::is_same_v<Script, ViewHealthInfo>) {
            HKeyValueData tree;
            HKeyValueDataNode::Ptr list = tree.GetChild("1");
            for (int i = 0; i < a_nRows; ++i) list->AddChild(Row(i, "bbs_title", "bbs_date"));
            ViewHealthInfo::m_dataList = tree;
        } else {
            HKeyValueDataNode& list = AppData::current().DataCache[ViewNotice::CacheName()]["1"];
            for (int i = 0; i < a_nRows; ++i) list.AddChild(Row(i, "msg", "date"));
        }
        Navigation* nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        de.StepFrame();
        HView* view = nav ? nav->PushView(a_szView) : nullptr;
        Script* script = view ? view->object().GetComponent<Script>() : nullptr;
        state.ResumeTiming();
        int n = 0;
        do {
            const auto start = std::chrono::steady_clock::now();
            de.StepFrame();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The first frame makes the screen from its template and starts the list; the rest bind rows.
            if (n == 0)
                opening = std::max(opening, ms);
            else
                binding.push_back(ms);
            ++n;
        } while ((n < 5 || (script && script->m_scrollRect && script->m_scrollRect->IsListUpdating())) &&
                 n < 500);
        frames = n;
        state.PauseTiming();
        HScrollRect* list = script ? script->m_scrollRect.Get() : nullptr;
        if (!list || static_cast<int>(list->ItemList().size()) != a_nRows)
            state.SkipWithError("the rows were not all built");
        ViewHealthInfo::ResetForTests();
        AppData::ResetForTests();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    // The machine's other work shows in single frames; the median says what binding itself costs.
    std::sort(binding.begin(), binding.end());
    if (!binding.empty()) longest = binding.back();
    state.counters["longest_binding_frame_ms"] = longest;
    state.counters["median_binding_frame_ms"] = binding.empty() ? 0 : binding[binding.size() / 2];
    state.counters["opening_frame_ms"] = opening;
}

void BM_NoticeList300(benchmark::State& state) { RunListBuild<ViewNotice>(state, "ViewNotice", 300); }
BENCHMARK(BM_NoticeList300)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

void BM_ArticleList200(benchmark::State& state) {
    RunListBuild<ViewHealthInfo>(state, "ViewHealthInfo", 200);
}
BENCHMARK(BM_ArticleList200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

}  // namespace
