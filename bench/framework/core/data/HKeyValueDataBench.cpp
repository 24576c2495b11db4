/*
 * Times reading, writing and cloning one large JSON document with HKeyValueData, with
 * nlohmann::json as the yardstick for reading and writing and JsonValue as a further parser. The
 * benchmarks share the text that ServerList() builds on its first call and keeps for the rest of
 * the run, so their figures can be compared. They fetch it before their timing loops, which keeps
 * the building out of the results. Readers base their byte rate on the source length, writers on
 * the length of their own output.
 */
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/JsonValue.h"

using namespace vesko;

namespace {

// A server list reply: 2,000 rows of 15 members, about 1 MB, with the mix the list screens receive
// (ids and coordinates as numbers, Korean names and addresses, escaped memos, flags, nulls, dates).
const std::string& ServerList() {
    // The lambda runs once, at the first call; later calls return the same string, so a caller may
    // keep the reference.
    static const std::string text = [] {
        // With a fixed seed, repeated runs of one build measure the same text. Adding or removing
        // a pick() call shifts the random values that come after it.
        std::mt19937 random(20240501);
        auto pick = [&random](int a_nMax) {
            return static_cast<int>(random() % static_cast<unsigned>(a_nMax));
        };
        const char* names[] = {"서울아동병원", "연세소아과의원", "튼튼어린이병원", "햇살 소아청소년과",
                               "Happy Kids Clinic"};
        const char* streets[] = {"테헤란로", "강남대로", "세종대로", "해운대로", "중앙로"};
        std::string s = "{\"result\":\"OK\",\"list\":[";
        for (int i = 0; i < 2000; ++i) {
            if (i > 0) s += ',';
            s += "{\"ID\":" + std::to_string(100000 + i * 7);
            s += ",\"NAME\":\"" + std::string(names[pick(5)]) + " " + std::to_string(i) + "호점\"";
            s += ",\"ADDR\":\"서울특별시 강남구 " + std::string(streets[pick(5)]) + " " +
                 std::to_string(pick(900) + 1) + "길 " + std::to_string(pick(99)) + ", " +
                 std::to_string(pick(20) + 1) + "층 (역삼동, 메디컬빌딩)\"";
            s += ",\"TEL\":\"02-" + std::to_string(1000 + pick(9000)) + "-" +
                 std::to_string(1000 + pick(9000)) + "\"";
            // to_string prints six decimals: a pick of 12345 gives 37.412345, and DIST below turns
            // the same pick into 123.450000, trailing zeros included.
            s += ",\"LAT\":" + std::to_string(37.4 + pick(100000) / 1e6);
            s += ",\"LNG\":" + std::to_string(126.9 + pick(100000) / 1e6);
            s += ",\"DIST\":" + std::to_string(pick(20000) / 100.0);
            s += ",\"OPEN\":" + std::string(pick(2) ? "true" : "false");
            // A non-zero pick gives null, so about two rows in three have null here and the rest
            // the string "Y".
            s += ",\"NIGHT\":" + std::string(pick(3) ? "null" : "\"Y\"");
            s += ",\"MEMO\":\"주차 가능\\n토요일 \\\"오전\\\" 진료 " + std::to_string(pick(1000)) +
                 "\\t(예약 필수, 주말 휴진, 공휴일 휴무)\"";
            s += ",\"URL\":\"https:\\/\\/clinic.example.kr\\/detail?id=" + std::to_string(i) + "&ref=list\"";
            // pick(9) gives 0 to 8, so months run from 01 to 09, days and hours from 10 to 18 and
            // minutes from 30 to 38: valid and two digits wide without padding.
            s += ",\"REG_DT\":\"2024-0" + std::to_string(pick(9) + 1) + "-1" + std::to_string(pick(9)) +
                 " 1" + std::to_string(pick(9)) + ":3" + std::to_string(pick(9)) + ":00\"";
            s += ",\"REVIEW_CNT\":" + std::to_string(pick(5000));
            // 4.9 prints as 4.900000 and is cut to its first three characters; this holds only
            // while the value stays below 10.
            s += ",\"SCORE\":" + std::to_string(pick(50) / 10.0).substr(0, 3);
            // The first value is 2^53 + 1, which a double cannot hold: a reader going through
            // double would end up with 9007199254740992.
            s += ",\"DEVICE_ID\":" + std::to_string(9007199254740993ULL + static_cast<unsigned>(i)) + "}";
        }
        s += "]}";
        return s;
    }();
    return text;
}

void BM_TreeReadServerList(benchmark::State& state) {
    const std::string& text = ServerList();
    for (auto _ : state) {
        // The tree is also destroyed within the iteration, so its release counts towards the read
        // time.
        HKeyValueData tree = HKeyValueData::FromJsonString(text);
        benchmark::DoNotOptimize(tree.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TreeReadServerList)->Unit(benchmark::kMillisecond);

void BM_NlohmannParseServerList(benchmark::State& state) {
    const std::string& text = ServerList();
    for (auto _ : state) {
        nlohmann::json dom = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(dom.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParseServerList)->Unit(benchmark::kMillisecond);

void BM_JsonValueParseServerList(benchmark::State& state) {
    const std::string& text = ServerList();
    for (auto _ : state) {
        auto value = JsonValue::Parse(text);
        benchmark::DoNotOptimize(value->IsNone());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonValueParseServerList)->Unit(benchmark::kMillisecond);

void BM_TreeWriteServerList(benchmark::State& state) {
    // Parsed once before the loop, so that only the writing is timed.
    HKeyValueData tree = HKeyValueData::FromJsonString(ServerList());
    size_t size = 0;
    for (auto _ : state) {
        const std::string out = tree.ToJsonString();
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_TreeWriteServerList)->Unit(benchmark::kMillisecond);

void BM_NlohmannDumpServerList(benchmark::State& state) {
    const nlohmann::json dom = nlohmann::json::parse(ServerList());
    size_t size = 0;
    for (auto _ : state) {
        const std::string out = dom.dump();
        // dump() leaves slashes unescaped and shortens numbers (12.340000 becomes 12.34), so the
        // source length would overstate the rate.
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_NlohmannDumpServerList)->Unit(benchmark::kMillisecond);

void BM_TreeAllocCloneServerList(benchmark::State& state) {
    HKeyValueData tree = HKeyValueData::FromJsonString(ServerList());
    for (auto _ : state) {
        // No byte rate is set for this one, as no text is read or written in the loop.
        auto clone = tree.ToKeyValueDataNode()->AllocClone();
        benchmark::DoNotOptimize(clone->Count());
    }
}
BENCHMARK(BM_TreeAllocCloneServerList)->Unit(benchmark::kMillisecond);

}  // namespace
