#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/features/maps/MapsBenchWorld.h"
#include "features/maps/captured/MarkerCapture.h"
#include "features/maps/dust/ViewMapDust.h"
#include "features/maps/fevermap/ViewMapFever.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Sprite.h"
#include "platform/phone/map/MapViewProbe.h"
#include "tests/support/AppServer.h"

using namespace vesko;

namespace {

// One 120 x 120 capture cut to the outline of a 96 x 96 widget picture: the mask built from the picture,
// the capture brought to its size and its opacity replaced (target: under 1 ms).
void BM_CaptureMask120(benchmark::State& state) {
    auto picture = engine::Texture2D::Create(96, 96, engine::TextureFormat::RGBA32);
    std::vector<engine::Color32> pixels(96 * 96);
    for (int i = 0; i < 96 * 96; ++i)
        pixels[i] = {255, 255, 255, static_cast<uint8_t>((i % 96 + i / 96) % 256)};
    picture->SetPixels32(pixels);
    const engine::SpriteHandle sprite = engine::CreateSprite(*picture);
    auto shot = engine::Texture2D::Create(120, 120, engine::TextureFormat::RGBA32);
    for (auto _ : state) {
        std::shared_ptr<engine::Texture2D> capture =
            engine::Texture2D::Create(120, 120, engine::TextureFormat::RGBA32);
        capture->CopyFrom(*shot);
        const std::optional<OpacityMask> mask = OpacityMask::FromSprite(*sprite, 120, 120);
        benchmark::DoNotOptimize(mask && mask->ApplyTo(capture));
    }
}
BENCHMARK(BM_CaptureMask120)->Unit(benchmark::kMicrosecond);

// The fever map's filter over 3,000 held regions, part of them inside the visible region (target: under
// 200 us); and, once per reply, reading their positions.
void BM_BoundsFilter3000Regions(benchmark::State& state) {
    std::string json = R"({"data":[)";
    for (int i = 0; i < 3000; ++i)
        json += (i ? "," : "") + std::string(R"({"loc_nm_2":"r","avg_fever":"37.1","loc_1":")") +
                std::to_string(37.0 + (i % 100) * 0.01) + R"(","loc_2":")" +
                std::to_string(126.5 + (i / 100) * 0.03) + R"("})";
    json += "]}";
    HKeyValueData reply = HKeyValueData::FromJsonString(json);
    const std::vector<HKeyValueDataNode::Ptr> rows = ViewMapFever::RegionRows(reply, {37.5, 127});
    // As the screen holds them: read once when the reply is taken.
    const std::vector<std::optional<phone::LatLng>> positions = ViewMapFever::RegionPositions(rows);
    const std::optional<phone::LatLngBounds> bounds = phone::LatLngBounds{{37.2, 126.6}, {37.7, 127.1}};
    for (auto _ : state) {
        int inside = 0;
        for (const auto& at : positions) inside += ViewMapFever::Inside(at, bounds);
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_BoundsFilter3000Regions)->Unit(benchmark::kMicrosecond);

void BM_RegionPositions3000(benchmark::State& state) {
    std::string json = R"({"data":[)";
    for (int i = 0; i < 3000; ++i)
        json += (i ? "," : "") + std::string(R"({"avg_fever":"37.1","loc_1":")") +
                std::to_string(37.0 + (i % 100) * 0.01) + R"(","loc_2":")" +
                std::to_string(126.5 + (i / 100) * 0.03) + R"("})";
    json += "]}";
    HKeyValueData reply = HKeyValueData::FromJsonString(json);
    const std::vector<HKeyValueDataNode::Ptr> rows = ViewMapFever::RegionRows(reply, {37.5, 127});
    for (auto _ : state) benchmark::DoNotOptimize(ViewMapFever::RegionPositions(rows));
}
BENCHMARK(BM_RegionPositions3000)->Unit(benchmark::kMicrosecond);

// A reply of 500 stations on the packaged air-quality map, drawn every frame: parsed on a worker, then the
// captured pass in batches of ten (target: no frame over 16 ms). Reports the longest frame and the frames the
// pass ran (these frames follow one another unpaced, so their count grows while a worker makes pictures).
void BM_DustReply500Stations(benchmark::State& state) {
    std::string reply = R"({"status":"ok","data":[)";
    for (int i = 0; i < 500; ++i)
        reply += (i ? "," : "") + std::string(R"({"uid":)") + std::to_string(i + 1) + R"(,"lat":)" +
                 std::to_string(37.529808 + (i % 25 - 12) * 0.004) + R"(,"lon":)" +
                 std::to_string(126.96474 + (i / 25 - 10) * 0.005) + R"(,"aqi":")" + std::to_string(i % 350) +
                 R"("})";
    reply += "]}";
    double longest = 0, frames = 0;
    size_t markers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            bench::MapsBenchWorld run;
            run.server.OverridePublic(test::AppServer::PublicService::DustMap,
                                      test::ScriptedReply{200, R"({"status":"ok","data":[]})"});
            AppData::current().appValue.SetChild(ViewMapDust::kDistanceKey, "3000");
            run.Open("ViewMapDust", bench::Drawing::WithPackagedSprites);
            ViewMapDust* view = ViewMapDust::current();
            if (!view) {
                state.SkipWithError("the screen did not open");
                break;
            }
            run.world.StepUntil([&] {
                return !view->m_ltLatLngList.empty() && view->OpenQueries() == 0 &&
                       view->RunningPasses() == 0 && !view->m_markers.empty();
            });
            state.ResumeTiming();
            view->OnReply(view->m_ltLatLngList[0], reply);
            int counted = 0;
            // The pictures are made on a worker, whose pace the frames here (not held to a screen's rate)
            // can outrun many times over: the wait is bounded in real time, not in frames.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (view->m_data.Count() < 500 || view->RunningPasses() > 0) {
                longest = std::max(longest, bench::TimedFrame(run.world.engine));
                if (view->RunningPasses() > 0) ++counted;
                if (std::chrono::steady_clock::now() > deadline) break;
            }
            frames = counted;
            state.PauseTiming();
            markers = phone::MapViewProbe::Markers(*view->_map).size();
        }
        if (markers != 500) {
            state.SkipWithError(("not every station got its marker: " + std::to_string(markers)).c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["pass_frames"] = frames;
}
BENCHMARK(BM_DustReply500Stations)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
