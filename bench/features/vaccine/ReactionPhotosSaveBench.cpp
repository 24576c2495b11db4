#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "bench/support/SmokeRun.h"
#include "features/vaccine/ViewVaccineReaction.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

double MainThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string CameraPhoto(const test::TempDir& a_dir, int a_nIndex) {
    constexpr int kWidth = 4000, kHeight = 3000;
    std::shared_ptr<engine::Texture2D> t =
        engine::Texture2D::Create(kWidth, kHeight, engine::TextureFormat::RGB24);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            t->SetPixel(x, y,
                        engine::Color{(x % 256) / 255.f, (y % 256) / 255.f,
                                      ((x + y + a_nIndex * 40) % 256) / 255.f, 1});
    t->Apply();
    const std::vector<uint8_t> jpeg = t->EncodeToJpg(90);
    return a_dir.Write("camera" + std::to_string(a_nIndex) + ".jpg", std::string(jpeg.begin(), jpeg.end()))
        .string();
}

}  // namespace

// A systemic reaction entry with five camera photos of 4000 x 3000 pixels: each picked photo loaded and
// copied as a JPEG into the image cache, then Done uploads the five one after another to the loopback file
// server and writes the record. Reported: the total wall time from the first pick to the written record
// (iteration time), and the longest frame of the main thread's own processor time while it runs
// ("max_frame_ms"; the target is 16 ms; "prepare_max_ms" for the five picks, "save_max_ms" from Done on)
// with the frame count.
static void BM_SaveWithFiveLargePhotos(benchmark::State& a_state) {
    test::TempDir pictures;
    std::vector<std::string> photos;
    for (int i = 0; i < 5; ++i) photos.push_back(CameraPhoto(pictures, i));
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
    if (!world.Start() || !world.StepUntil([&] { return world.OnlyView("ViewMain"); }) ||
        !world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "2023-03-01"}, {"weight", "12"}})) {
        a_state.SkipWithError("no main screen");
        return;
    }
    AppData::current().DataCache.UpdateBabyListCache();
    AppData::current().DataCache.SetSelBabyID(5);
    world.StepFrames(20);
    double maxFrame = 0;
    int frames = 0;
    for (auto _ : a_state) {
        Navigation::current()->PushView("ViewVaccineReaction");
        if (!world.StepUntil([] { return ViewVaccineReaction::current() != nullptr; })) {
            a_state.SkipWithError("the diary did not open");
            return;
        }
        world.StepFrames(5);
        ViewVaccineReaction* view = ViewVaccineReaction::current();
        view->ToggleButtons["BtnSelTG1-1"]->SetButtonOn(true);
        const size_t before = AppData::current().dbFever->GetMDDataItems(106, 5).Count();
        const engine::Ref<ViewVaccineReaction> ref(view);
        const auto step = [&] {
            const double start = MainThreadSeconds();
            world.StepFrame();
            maxFrame = std::max(maxFrame, MainThreadSeconds() - start);
            ++frames;
        };
        const auto began = std::chrono::steady_clock::now();
        for (const std::string& photo : photos) {
            view->m_photos.AddPicked(photo);
            while (view->m_photos.IsPreparing()) step();
        }
        a_state.counters["prepare_max_ms"] = maxFrame * 1e3;
        const double keep = maxFrame;
        maxFrame = 0;
        view->OnBtnDone();
        while (ref.Get()) step();
        while (static_cast<size_t>(AppData::current().dbFever->GetMDDataItems(106, 5).Count()) == before)
            step();
        a_state.counters["save_max_ms"] = maxFrame * 1e3;
        maxFrame = std::max(maxFrame, keep);
        a_state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        if (world.server.RequestsTo(test::AppServer::kFilePath).size() % 5 != 0)
            a_state.SkipWithError("uploads");
        Navigation::current()->PopView(Navigation::current()->GetCurView());
        world.StepFrames(5);
    }
    a_state.counters["max_frame_ms"] = maxFrame * 1e3;
    a_state.counters["frames"] = frames;
}
BENCHMARK(BM_SaveWithFiveLargePhotos)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vesko::bench::FixedCount(3, 1));
