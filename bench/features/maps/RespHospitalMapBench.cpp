#include <benchmark/benchmark.h>

#include <string>

#include "bench/features/maps/MapReplyBench.h"
#include "bench/support/SmokeRun.h"
#include "features/maps/respiratory/ViewRespHospitalMap.h"

using namespace vesko;

namespace {

// A reply of 2,000 clinics on the packaged respiratory-clinic map, drawn every frame: the JSON parsed on a
// worker, then the marker pass (target: no frame over 16 ms).
void BM_Reply2000Clinics(benchmark::State& state) {
    constexpr int kRows = 2000;
    std::string reply = R"(<response>{"rc":"1","data":[)";
    for (int i = 0; i < kRows; ++i) {
        const double lat = 37.529808 + ((i * 37) % 200 - 100) * 0.0002;
        const double lng = 126.96474 + ((i * 53) % 200 - 100) * 0.0002;
        reply += (i ? "," : "") + std::string(R"({"id":"R)") + std::to_string(i) +
                 R"(","name":"호흡기 클리닉 )" + std::to_string(i) + R"(","address":"서울시 용산구 )" +
                 std::to_string(i) + R"(","latitude":")" + std::to_string(lat) + R"(","longitude":")" +
                 std::to_string(lng) + R"(","phone":"02-700-)" + std::to_string(i) +
                 R"(~9, 02-800-1234","day1":"09:00~18:00"})";
    }
    reply += "]}</response>";
    bench::MeasureMarkerPass(
        state, {"ViewRespHospitalMap", "GetRespHospitalMapWithPos_V2", ViewRespHospitalMap::kDistanceKey,
                [] { return ViewRespHospitalMap::current(); }, reply, kRows});
}
BENCHMARK(BM_Reply2000Clinics)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

}  // namespace
