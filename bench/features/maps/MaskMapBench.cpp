#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/features/maps/MapsBenchWorld.h"
#include "features/maps/maskmap/ViewMaskMap.h"
#include "platform/phone/map/MapViewProbe.h"
#include "tests/support/AppServer.h"

using namespace vesko;

namespace {

std::string Stores(int a_nFirst, int a_nCount) {
    static const char* kLevels[] = {"plenty", "some", "few", "empty", "break"};
    std::string out = R"({"count":)" + std::to_string(a_nCount) + R"(,"stores":[)";
    for (int i = 0; i < a_nCount; ++i) {
        const int n = a_nFirst + i;
        out += (i ? "," : "") + std::string(R"({"code":"S)") + std::to_string(n) + R"(","name":"가게 )" +
               std::to_string(n) + R"(","addr":"서울","type":"01","lat":)" +
               std::to_string(37.529808 + (n % 60 - 30) * 0.0002) + R"(,"lng":)" +
               std::to_string(126.96474 + (n / 60 - 25) * 0.0002) + R"(,"remain_stat":")" + kLevels[n % 5] +
               R"(","stock_at":"2020/03/10 09:30:00"})";
    }
    return out + "]}";
}

// A second reply of 1,000 stores merged into 2,000 held on the packaged screen, drawn every frame: the
// parse on a worker, the merge with its stable sort and z-indexes, then the pass that adds the new markers
// and re-applies every earlier marker's z-index (targets: merge under 5 ms, no frame over 16 ms). Reports the
// longest frame and the frames from the reply to the end of the pass.
void BM_MaskMerge1000Into2000(benchmark::State& state) {
    const std::string first = Stores(0, 2000), second = Stores(2000, 1000);
    double longest = 0, frames = 0, merge = 0;
    size_t markers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            bench::MapsBenchWorld run;
            run.server.OverridePublic(test::AppServer::PublicService::MaskStock,
                                      test::ScriptedReply{200, R"({"count":0,"stores":[]})"});
            AppData::current().appValue.SetChild(ViewMaskMap::kDistanceKey, "3000");
            run.Open("ViewMaskMap");
            ViewMaskMap* view = ViewMaskMap::current();
            if (!view) {
                state.SkipWithError("the screen did not open");
                break;
            }
            auto settled = [&] {
                return view->_map && view->OpenQueries() <= 0 && view->RunningPasses() == 0 &&
                       !view->m_lockAddMarkers.Held();
            };
            run.world.StepUntil([&] { return !view->m_ltLatLngList.empty() && settled(); });
            view->OnReply(view->m_ltLatLngList[0], first);
            run.world.StepUntil([&] { return view->m_data.Count() == 2000 && settled(); });
            state.ResumeTiming();
            view->OnReply(view->m_ltLatLngList[0], second);
            int counted = 0;
            // The parse runs on a worker while the frames go on: frames cost little now, so the wait is
            // bounded by real time, not by a count of frames.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (view->m_data.Count() < 3000 || !settled()) {
                const bool merged = view->m_data.Count() == 3000;
                const double ms = bench::TimedFrame(run.world.engine);
                longest = std::max(longest, ms);
                // The frame that took the parsed reply: the merge, its sort and the z-indexes.
                if (!merged && view->m_data.Count() == 3000) merge = std::max(merge, ms);
                ++counted;
                if (std::chrono::steady_clock::now() > deadline) break;
            }
            frames = counted;
            state.PauseTiming();
            markers = phone::MapViewProbe::Markers(*view->_map).size();
        }
        if (markers != 3000) {
            state.SkipWithError(("not every store got its marker: " + std::to_string(markers)).c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["frames"] = frames;
    state.counters["merge_frame_ms"] = merge;
}
BENCHMARK(BM_MaskMerge1000Into2000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
