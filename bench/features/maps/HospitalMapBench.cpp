#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "bench/features/maps/MapReplyBench.h"
#include "bench/support/SmokeRun.h"
#include "features/maps/hospital/ViewHospitalMap.h"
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

// The re-query rule against 500 query points, none of them near (every point measured; target: under
// 50 us).
void BM_RequeryAgainst500Points(benchmark::State& state) {
    std::vector<phone::LatLng> points;
    // The worst case: every point within a kilometre of the camera's latitude, so none is passed over
    // by latitude alone, and every one at least 3.5 km away east or west.
    const phone::LatLng target{37.53, 126.96};
    for (int i = 0; i < 500; ++i) {
        const double side = i % 2 ? 1 : -1;
        points.push_back({target.lat + (i % 5 - 2) * 0.004, target.lng + side * (0.04 + (i / 2) * 0.002)});
    }
    for (auto _ : state) benchmark::DoNotOptimize(MapFrame::NearAnyQueryPoint(points, target, 3000));
}
BENCHMARK(BM_RequeryAgainst500Points)->Unit(benchmark::kMicrosecond);

// A reply of 3,000 hospital rows on the packaged screen, drawn every frame: the JSON parsed on a worker,
// then the marker pass (target: no frame over 16 ms). Reports the longest frame from the query to the end of
// the pass, and the frames the pass ran.
void BM_Reply3000Rows(benchmark::State& state) {
    constexpr int kRows = 3000;
    static const char* kFlags[] = {R"("flagTel":"4")", R"("flagRel":"Y","flagCol":"Y")", R"("flagSel":"Y")",
                                   R"("flagDep":"Y","flagDrive":"Y")"};
    std::string reply = R"(<response>{"rc":"1","data":[)";
    for (int i = 0; i < kRows; ++i) {
        const double lat = 37.529808 + ((i * 37) % 200 - 100) * 0.0002;
        const double lng = 126.96474 + ((i * 53) % 200 - 100) * 0.0002;
        reply += (i ? "," : "") + std::string(R"({"hpid":"H)") + std::to_string(i) +
                 R"(","dutyName":"병원 )" + std::to_string(i) + R"(","dutyDivNam":"의원","wgs84Lat":")" +
                 std::to_string(lat) + R"(","wgs84Lon":")" + std::to_string(lng) + R"(",)" + kFlags[i % 4] +
                 "}";
    }
    reply += "]}</response>";
    bench::MeasureMarkerPass(
        state, {"ViewHospitalMap", "GetHospitalMapWithPosCorona19_V2", ViewHospitalMap::kDistanceKey,
                [] { return ViewHospitalMap::current(); }, reply, kRows});
}
BENCHMARK(BM_Reply3000Rows)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

}  // namespace
