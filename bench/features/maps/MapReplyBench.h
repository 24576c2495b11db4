#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>

#include "bench/features/maps/MapsBenchWorld.h"
#include "features/maps/map/MapFrame.h"
#include "platform/phone/map/MapViewProbe.h"
#include "tests/support/AppServer.h"

namespace vesko::bench {

// What a map screen's reply benchmark sets up: the screen, its query function, its distance app value, the
// reply and the markers it should give.
struct MapReplyCase {
    const char* view;
    const char* function;
    const char* distanceKey;
    std::function<MapFrame*()> current;
    std::string reply;
    size_t rows;
};

// The reply handed to the packaged screen's reply step as the client would hand it over (the first stop's
// query answered with no rows), then frames drawn until the marker pass is over. Reports the longest frame
// from the reply to the end of the pass and the frames the pass ran.
inline void MeasureMarkerPass(benchmark::State& a_state, const MapReplyCase& a_case) {
    double longest = 0, frames = 0;
    size_t markers = 0;
    for (auto _ : a_state) {
        a_state.PauseTiming();
        {
            MapsBenchWorld run;
            run.server.Override(a_case.function,
                                test::ScriptedReply{200, R"(<response>{"rc":"1","data":[]}</response>)"});
            run.InitDiary();
            AppData::current().appValue.SetChild(a_case.distanceKey, "3");
            run.Open(a_case.view);
            MapFrame* view = a_case.current();
            if (!view) {
                a_state.SkipWithError("the screen did not open");
                break;
            }
            run.world.StepUntil([&] {
                return !view->m_ltLatLngList.empty() && view->OpenQueries() == 0 &&
                       view->RunningPasses() == 0;
            });
            a_state.ResumeTiming();
            view->OnReply(view->m_ltLatLngList[0], a_case.reply);
            int counted = 0;
            while (static_cast<size_t>(view->m_data.Count()) < a_case.rows || view->RunningPasses() > 0 ||
                   view->m_lockAddMarkers.Held()) {
                longest = std::max(longest, TimedFrame(run.world.engine));
                if (view->RunningPasses() > 0) ++counted;
                if (counted > 10000) break;
            }
            frames = counted;
            a_state.PauseTiming();
            markers = phone::MapViewProbe::Markers(*view->_map).size();
        }
        if (markers != a_case.rows) {
            a_state.SkipWithError(("not every row got its marker: " + std::to_string(markers)).c_str());
            break;
        }
        a_state.ResumeTiming();
    }
    a_state.counters["longest_frame_ms"] = longest;
    a_state.counters["pass_frames"] = frames;
}

}  // namespace vesko::bench
