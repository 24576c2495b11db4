#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Task.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/JpegCodec.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using Texture = HResLoader::Texture;

namespace {

// A photo-like picture: smooth gradients with some texture, so that JPEG has real work to do.
Texture Photo(int a_nSide) {
    auto texture = engine::Texture2D::Create(a_nSide, a_nSide, engine::TextureFormat::RGB24);
    auto raw = texture->rawData();
    for (int y = 0; y < a_nSide; ++y)
        for (int x = 0; x < a_nSide; ++x) {
            uint8_t* p = raw.data() + (static_cast<size_t>(y) * a_nSide + x) * 3;
            p[0] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.013) * std::cos(y * 0.021));
            p[1] = static_cast<uint8_t>((x * 7 + y * 3) & 0xFF);
            p[2] = static_cast<uint8_t>(((x ^ y) * 31) & 0xFF);
        }
    texture->Apply();
    return texture;
}

// The memory cache full (51 entries, keys of the disk cache's form), looked up by a key in the middle.
void BM_MemoryCacheLookup(benchmark::State& state) {
    test::TestEngine te;
    HResLoader::ResetTextureCacheForTests();
    const Texture texture = engine::Texture2D::Create(4, 4);
    std::vector<std::string> keys;
    for (int i = 0; i < 51; ++i) {
        keys.push_back(
            HResLoader::GetHomeCachePath("https://cdn.example.com/photos/" + std::to_string(i) + ".jpg"));
        HResLoader::AddTextureToCache(keys.back(), texture);
    }
    for (auto _ : state) benchmark::DoNotOptimize(HResLoader::GetTextureFromCache(keys[25]));
    HResLoader::ResetTextureCacheForTests();
}
BENCHMARK(BM_MemoryCacheLookup);

// A whole memory-cache hit of the sprite loader: the cache path (MD5 and the folder check), the lookup and
// a new sprite. With a sprite of the image alive (a list showing it) the pixels are shared; without one the
// sprite copies them (range: 0 none alive, 1 one alive).
void BM_LoadSpriteMemoryHit256(benchmark::State& state) {
    test::TestEngine te;
    HResLoader::ResetTextureCacheForTests();
    const std::string url = "https://cdn.example.com/photos/hit.jpg";
    const Texture texture = Photo(256);
    HResLoader::AddTextureToCache(HResLoader::GetHomeCachePath(url), texture);
    const engine::SpriteHandle alive = state.range(0) ? HUtil::Texture2DToSprite(texture) : nullptr;
    for (auto _ : state) {
        engine::SpriteHandle sprite;
        engine::Spawn(HResLoader::LoadSpriteAsync(url), std::function<void(engine::SpriteHandle)>(
                                                            [&](engine::SpriteHandle a_s) { sprite = a_s; }));
        if (!sprite) state.SkipWithError("not a memory hit");
        benchmark::DoNotOptimize(sprite);
    }
    HResLoader::ResetTextureCacheForTests();
}
BENCHMARK(BM_LoadSpriteMemoryHit256)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Decoding a 1024 x 1024 JPEG photo, and the thumbnail road after it: scaled to fit 256 x 256 and encoded at
// quality 85 (target: under 15 ms for the whole).
void BM_DecodeJpeg1024(benchmark::State& state) {
    const std::vector<uint8_t> jpeg = engine::JpegCodec::Encode(*Photo(1024), 90);
    for (auto _ : state) benchmark::DoNotOptimize(engine::ImageCodec::Decode(jpeg));
    state.counters["bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(BM_DecodeJpeg1024)->Unit(benchmark::kMillisecond);

void BM_DecodeAndThumbnailJpeg1024(benchmark::State& state) {
    const std::vector<uint8_t> jpeg = engine::JpegCodec::Encode(*Photo(1024), 90);
    for (auto _ : state) {
        Texture image = engine::ImageCodec::Decode(jpeg);
        Texture thumbnail = HUtil::AutoResizeTexture(image->Clone(), 256, 256);
        benchmark::DoNotOptimize(engine::JpegCodec::Encode(*thumbnail, 85));
    }
}
BENCHMARK(BM_DecodeAndThumbnailJpeg1024)->Unit(benchmark::kMillisecond);

// The parts of the thumbnail road: the copy of the decoded image, the fitting, and the engine's filter alone
// over the whole shrink for comparison.
void BM_ThumbnailParts(benchmark::State& state) {
    const Texture image = engine::ImageCodec::Decode(engine::JpegCodec::Encode(*Photo(1024), 90));
    const Texture small = HUtil::AutoResizeTexture(image->Clone(), 256, 256);
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0:
                benchmark::DoNotOptimize(image->Clone());
                break;
            case 1:
                benchmark::DoNotOptimize(HUtil::AutoResizeTexture(image->Clone(), 256, 256));
                break;
            case 2:
                benchmark::DoNotOptimize(engine::JpegCodec::Encode(*small, 85));
                break;
            default:
                benchmark::DoNotOptimize(engine::ScaledCopy(*image, 256, 256));
                break;
        }
    }
}
BENCHMARK(BM_ThumbnailParts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
