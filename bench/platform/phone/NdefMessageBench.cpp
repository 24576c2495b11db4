// The NDEF parser on a 4 KB message of short and long records (target: under 20 us a message).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/phone/nfc/NdefMessage.h"
#include "tests/support/NdefBytes.h"

using namespace vesko;

namespace {

std::vector<uint8_t> Message4K() {
    // The records differ in length, so the parser meets many short ones before the two odd ones at
    // the end.
    std::vector<test::NdefRecordBytes> records;
    for (int i = 0; i < 78; ++i) records.push_back({2, "app/amo.dntp.data", test::PatchPayload({})});
    // A payload of 300 bytes exceeds the 255 that the one-byte length of a short record can hold,
    // so this record needs the four-byte length field.
    records.push_back({4, "vesko.org:long", std::vector<uint8_t>(300, 7), {}, true});
    // A text payload starts with a status byte: here 2, the length of the language code "en", with
    // the text "hi" after it.
    records.push_back({1, "T", {2, 'e', 'n', 'h', 'i'}, {1, 2, 3}});
    auto bytes = test::NdefMessageBytes(records);
    return bytes;
}

void BM_Parse4KMessage(benchmark::State& a_state) {
    // Built once before the loop, so the timing covers parsing alone.
    const auto bytes = Message4K();
    std::string error;
    for (auto _ : a_state) {
        auto message = phone::ParseNdefMessage(bytes, error);
        benchmark::DoNotOptimize(message);
    }
    // Reports the real message size beside the time, since the 4 KB is only approximate.
    a_state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_Parse4KMessage)->Unit(benchmark::kMicrosecond);

}  // namespace
