#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "bench/features/maps/MapReplyBench.h"
#include "bench/support/SmokeRun.h"
#include "features/maps/pharmacy/OpenNow.h"
#include "features/maps/pharmacy/ViewPharmacyMap.h"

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
    bench::MeasureMarkerPass(state,
                             {"ViewPharmacyMap", "GetPharmacyMapWithPos_V2", ViewPharmacyMap::kDistanceKey,
                              [] { return ViewPharmacyMap::current(); }, reply, kRows});
}
BENCHMARK(BM_PharmacyReply3000Rows)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

}  // namespace
