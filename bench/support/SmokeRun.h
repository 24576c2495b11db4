#pragma once

#include <cstdlib>
#include <string_view>

namespace vesko::bench {

// A smoke run (VESKO_BENCH_SMOKE set to anything but "" or "0") proves that each benchmark runs, not its
// figure. --benchmark_min_time shortens the others; a benchmark with a fixed count reads it from here.
inline bool IsSmokeRun() {
    const char* value = std::getenv("VESKO_BENCH_SMOKE");
    return value && std::string_view(value) != "" && std::string_view(value) != "0";
}

// The fixed count of a benchmark: a_full in a real run, a_smoke in a smoke run.
inline int FixedCount(int a_full, int a_smoke = 1) { return IsSmokeRun() ? a_smoke : a_full; }

}  // namespace vesko::bench
