/*
 * Times JPEG and PNG encoding and decoding, and a scaled copy, on one synthetic picture drawn by
 * Screen. The picture mixes smooth, flat, noisy and sharp areas, since the content strongly
 * affects both the speed and the size of compression. Inputs are prepared before the timed loop,
 * and the encoders also report their output size in KB.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "platform/engine/media/JpegCodec.h"
#include "platform/engine/media/PngCodec.h"
#include "platform/engine/media/Texture2D.h"

using namespace vesko::engine;

namespace {

// Something like a drawn screen of 1080 x 1920: a soft background, flat cards, a photo-like block and rows
// of small high-contrast marks standing in for text.
std::shared_ptr<Texture2D> Screen(TextureFormat a_format) {
    const int w = 1080, h = 1920;
    auto t = Texture2D::Create(w, h, a_format);
    // The fixed seed gives the same pixels in every run, which keeps times and sizes comparable.
    std::mt19937 rng(11);
    std::vector<Color32> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division keeps the channels within a byte: red climbs from 235 to 254 down
            // the rows, blue falls from 250 to 241 across.
            Color32 c{uint8_t(235 + 20 * y / h), uint8_t(240), uint8_t(250 - 10 * x / w), 255};
            // Cards fill every second band of 320 rows, so 1920 rows hold three.
            const bool card = (y / 320) % 2 == 0 && x > 40 && x < w - 40 && y % 320 > 30 && y % 320 < 290;
            if (card) c = {255, 255, 255, 255};
            if (card && x > 80 && x < 400 && y % 320 > 60 && y % 320 < 260) {
                const float fx = x / 60.f, fy = y / 45.f;
                // The waves stay between 28 and 228, and the random blue between 96 and 159, so no
                // channel wraps.
                c = {uint8_t(128 + 100 * std::sin(fx)), uint8_t(128 + 100 * std::cos(fy)),
                     uint8_t(rng() % 64 + 96), 255};
            }
            // The random draw comes last, so it is made just for pixels inside the text area;
            // reordering the tests would change the whole picture after it.
            if (card && x > 440 && x < w - 80 && (y % 40) > 10 && (y % 40) < 28 && (rng() % 3) == 0)
                c = {40, 40, 40, 255};
            px[size_t(y) * w + x] = c;
        }
    t->SetPixels32(px);
    return t;
}

void BM_JpegEncodeScreen(benchmark::State& a_state, TextureFormat a_format) {
    auto t = Screen(a_format);
    size_t bytes = 0;
    for (auto _ : a_state) {
        auto out = JpegCodec::Encode(*t, 90);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    a_state.counters["KB"] = double(bytes) / 1024;
}
// Target: under 15 ms for the screen at quality 90.
BENCHMARK_CAPTURE(BM_JpegEncodeScreen, rgb24, TextureFormat::RGB24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JpegEncodeScreen, rgba32, TextureFormat::RGBA32)->Unit(benchmark::kMillisecond);

void BM_JpegDecodeScreen(benchmark::State& a_state) {
    // Encoded once outside the loop, so only decoding is timed.
    const auto jpg = JpegCodec::Encode(*Screen(TextureFormat::RGB24), 90);
    for (auto _ : a_state) benchmark::DoNotOptimize(JpegCodec::Decode(jpg));
}
BENCHMARK(BM_JpegDecodeScreen)->Unit(benchmark::kMillisecond);

void BM_PngEncodeScreen(benchmark::State& a_state) {
    auto t = Screen(TextureFormat::RGBA32);
    // The compression level comes from the Arg values of the registration, 1 and 6.
    const int level = static_cast<int>(a_state.range(0));
    size_t bytes = 0;
    for (auto _ : a_state) {
        auto out = PngCodec::Encode(*t, level);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    a_state.counters["KB"] = double(bytes) / 1024;
}
// For reference: PNG is for captures, off the main thread.
BENCHMARK(BM_PngEncodeScreen)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_PngDecodeScreen(benchmark::State& a_state) {
    const auto png = PngCodec::Encode(*Screen(TextureFormat::RGBA32), 1);
    for (auto _ : a_state) benchmark::DoNotOptimize(PngCodec::Decode(png));
}
BENCHMARK(BM_PngDecodeScreen)->Unit(benchmark::kMillisecond);

// A full screen fitted into a 256 x 256 thumbnail.
void BM_ScaledCopyScreenToThumbnail(benchmark::State& a_state) {
    // 144 x 256 keeps the proportions: 1080 * 256 / 1920 = 144.
    auto t = Screen(TextureFormat::RGB24);
    for (auto _ : a_state) benchmark::DoNotOptimize(ScaledCopy(*t, 144, 256));
}
BENCHMARK(BM_ScaledCopyScreenToThumbnail)->Unit(benchmark::kMillisecond);

}  // namespace
