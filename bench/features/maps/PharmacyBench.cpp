#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "app/core/AppData.h"
#include "app/core/DBFever.h"
#include "app/core/DataManager.h"
#include "bench/support/SmokeRun.h"
#include "features/maps/pharmacy/OpenNow.h"
#include "features/maps/pharmacy/ViewPharmacyMap.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/phone/map/MapViewProbe.h"
#include "tests/support/AppServer.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/TestEngine.h"
#include "tests/support/UiDriver.h"

using namespace vesko;

namespace {

// The open-now rule over 5,000 rows with a holiday list of 20 dates (target: under 2 ms for all of them).
void BM_OpenNow5000Rows(benchmark::State& state) {
    std::vector<HKeyValueData> rows(5000);
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int day = 1; day <= 8; ++day) {
            rows[i].SetChild("dutyTime" + std::to_string(day) + "s", i % 3 ? "0900" : "900");
            rows[i].SetChild("dutyTime" + std::to_string(day) + "c", i % 5 ? "1800" : "0200");
        }
    }
    std::set<std::string> holidays;
    for (int d = 1; d <= 20; ++d)
        holidays.insert("2021-05-" + std::string(d < 10 ? "0" : "") + std::to_string(d));
    // The pass holds its rows' nodes.
    std::vector<const HKeyValueDataNode*> nodes;
    for (const HKeyValueData& row : rows) nodes.push_back(row.ToKeyValueDataNode().get());
    const DateTime now(2021, 3, 1, 10, 30, 0);
    for (auto _ : state) {
        // The moment and the day once a pass, as the marker pass does.
        const pharmacy::Moment moment = pharmacy::MomentOf(now, holidays);
        int open = 0;
        for (const HKeyValueDataNode* row : nodes) open += pharmacy::IsOpen(*row, moment) ? 1 : 0;
        benchmark::DoNotOptimize(open);
    }
}
BENCHMARK(BM_OpenNow5000Rows)->Unit(benchmark::kMillisecond);

// A reply of 3,000 pharmacy rows, half of them open at the moment, on the packaged screen, drawn every frame:
// the JSON parsed on a worker, then the marker pass (target: no frame over 16 ms). Reports the longest frame
// from the query to the end of the pass, and the frames the pass ran.
void BM_PharmacyReply3000Rows(benchmark::State& state) {
    constexpr int kRows = 3000;
    std::string reply = R"(<response>{"rc":"1","data":[)";
    for (int i = 0; i < kRows; ++i) {
        const double lat = 37.529808 + ((i * 37) % 200 - 100) * 0.0002;
        const double lng = 126.96474 + ((i * 53) % 200 - 100) * 0.0002;
        reply += (i ? "," : "") + std::string(R"({"hpid":"P)") + std::to_string(i) +
                 R"(","dutyName":"약국 )" + std::to_string(i) + R"(","dutyInf":"null","wgs84Lat":")" +
                 std::to_string(lat) + R"(","wgs84Lon":")" + std::to_string(lng) + R"(","dutyTime1s":")" +
                 (i % 2 ? "0900" : "1100") + R"(","dutyTime1c":"1800"})";
    }
    reply += "]}</response>";
    double longest = 0, frames = 0;
    size_t markers = 0;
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
            server.Override("GetPharmacyMapWithPos_V2",
                            test::ScriptedReply{200, R"(<response>{"rc":"1","data":[]}</response>)"});
            AppData::current().dbFever->Init(77, {world.engine.te().dataFolder(),
                                                  test::TestEngine::SourceFolder() / "resources" / "assets"});
            AppData::current().appValue.SetChild(ViewPharmacyMap::kDistanceKey, "3");
            test::UiDriver ui(world.engine.te());
            ui.SetScreenSize(1080, 1920);
            world.engine.te().engine().Extension<engine::RenderSystem>();
            Navigation* nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
            world.engine.StepFrame();
            nav->PushView("ViewPharmacyMap");
            world.engine.StepFrame();
            ViewPharmacyMap* view = ViewPharmacyMap::current();
            if (!view) {
                state.SkipWithError("the screen did not open");
                break;
            }
            // The first stop's query answers no rows; the big reply is then handed to the reply step as the
            // client would hand it over, so that only the screen's own work is measured.
            world.StepUntil([&] {
                return !view->m_ltLatLngList.empty() && view->OpenQueries() == 0 &&
                       view->RunningPasses() == 0;
            });
            state.ResumeTiming();
            view->OnReply(view->m_ltLatLngList[0], reply);
            int counted = 0;
            while (view->m_data.Count() < kRows || view->RunningPasses() > 0 ||
                   view->m_lockAddMarkers.Held()) {
                const auto start = std::chrono::steady_clock::now();
                world.engine.StepFrame();
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count();
                longest = std::max(longest, ms);
                if (view->RunningPasses() > 0) ++counted;
                if (counted > 10000) break;
            }
            frames = counted;
            state.PauseTiming();
            markers = phone::MapViewProbe::Markers(*view->_map).size();
        }
        AppData::ResetForTests();
        HTime::ResetNow();
        if (markers != 3000u) {
            state.SkipWithError(("not every row got its marker: " + std::to_string(markers)).c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["pass_frames"] = frames;
}
BENCHMARK(BM_PharmacyReply3000Rows)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

}  // namespace
