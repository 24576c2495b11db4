// The thermometer patch decoder over many payloads, as readings arrive (target: under 1 us a payload).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/device/nfc/NFCAmo.h"
#include "app/device/nfc/NFCReading.h"
#include "tests/support/NdefBytes.h"

using namespace vesko;

namespace {

constexpr int kPayloads = 100'000;

// Thermistor and digital payloads around body temperature, a few of them refused by a check.
std::vector<std::vector<uint8_t>> Payloads() {
    std::vector<std::vector<uint8_t>> out;
    for (int i = 0; i < 64; ++i) {
        test::PatchFields f;
        // Over the 64 payloads this runs from 1500 to 1941, the offset from 0 to 20 and the
        // calibration from 2047 to 2207 in steps of 40.
        f.adc_ch2 = 1500 + i * 7;
        f.offset_ch2 = i % 21;
        f.cal_ch2 = 2047 + (i % 5) * 40;
        // Every eighth payload, 8 of the 64, is digital, with raw values from 30000 to 30616. The
        // comma keeps both assignments under the if.
        if (i % 8 == 0) f.sensor = 'a', f.temp_raw = 30000 + i * 11;
        if (i == 63) f.volt_ref = 2000;
        out.push_back(test::PatchPayload(f));
    }
    return out;
}

void BM_Decode100kPayloads(benchmark::State& a_state) {
    const auto payloads = Payloads();
    for (auto _ : a_state) {
        float sum = 0;
        // 100,000 is not a multiple of 64: the first 32 payloads are decoded 1563 times a pass and
        // the others 1562.
        for (int i = 0; i < kPayloads; ++i)
            sum += NFCAmo::GetTemperature(payloads[static_cast<size_t>(i) % payloads.size()]);
        benchmark::DoNotOptimize(sum);
    }
    // The rate flag divides the payload count in billions by the time and the invert flag flips
    // it, which gives nanoseconds: at 10 ms a pass, 1e-4 / 0.01 = 0.01, inverted 100 ns.
    a_state.counters["ns_per_payload"] =
        benchmark::Counter(static_cast<double>(kPayloads) * static_cast<double>(a_state.iterations()) / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    NFCAmo::ResetWorkingValues();
}
BENCHMARK(BM_Decode100kPayloads)->Unit(benchmark::kMillisecond);

// Each reading decoded and rounded as it is delivered.
void BM_DecodeAndRound100kPayloads(benchmark::State& a_state) {
    const auto payloads = Payloads();
    for (auto _ : a_state) {
        float sum = 0;
        for (int i = 0; i < kPayloads; ++i) {
            const float t = NFCAmo::GetTemperature(payloads[static_cast<size_t>(i) % payloads.size()]);
            // Negative results are neither rounded nor summed here, unlike in the benchmark above,
            // which adds every result.
            if (t >= 0) sum += RoundNfcReading(t);
        }
        benchmark::DoNotOptimize(sum);
    }
    a_state.counters["ns_per_payload"] =
        benchmark::Counter(static_cast<double>(kPayloads) * static_cast<double>(a_state.iterations()) / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    NFCAmo::ResetWorkingValues();
}
BENCHMARK(BM_DecodeAndRound100kPayloads)->Unit(benchmark::kMillisecond);

}  // namespace
