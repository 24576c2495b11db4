#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/ui/TextLayout.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;

namespace {

// A list row's label laid out from scratch, as after every text change: plain, with rich text on but no tag
// (the common case, which must cost what it did before tags were read), and with the tags a coloured row
// carries.
void LayOut(benchmark::State& a_state, const char* a_text, bool a_bRich) {
    vesko::test::TestEngine te(60);
    TextStyle style;
    style.text = a_text;
    style.fontSize = 40;
    style.width = 900;
    style.richText = a_bRich;
    for (auto _ : a_state) {
        TextLayout layout(style);
        benchmark::DoNotOptimize(layout.size());
    }
}

constexpr const char* kPlain = "2026.12.18 21:30 Fever 38.6°C, antipyretic given (Mia 2 years)";
constexpr const char* kTagged =
    "2026.12.18 21:30 <color=#E0513BFF>Fever 38.6<size=30>°C</size></color>, antipyretic given\n"
    "<color=#FFFFFF><size=35>Mia 2 years</size></color>";

void BM_TextLayoutPlainRichOff(benchmark::State& a_state) { LayOut(a_state, kPlain, false); }
void BM_TextLayoutPlainRichOn(benchmark::State& a_state) { LayOut(a_state, kPlain, true); }
void BM_TextLayoutTagged(benchmark::State& a_state) { LayOut(a_state, kTagged, true); }

}  // namespace

BENCHMARK(BM_TextLayoutPlainRichOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLayoutPlainRichOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLayoutTagged)->Unit(benchmark::kMicrosecond);
