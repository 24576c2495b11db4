#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/support/SmokeRun.h"
#include "framework/ui/screens/ViewImageCrop.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Camera.h"
#include "tests/framework/ui/screens/StockWorld.h"

using namespace vesko::test::ui;

// A phone photo of 4032 x 3024 in the cropper's opening (1080 x 1080 on a 1080 x 1920 screen), cropped to
// 512 x 512: from the tap on "BtnCrop" through the drawn frame, the read-back and the shrink to the answer.
// The target is under 60 ms of real time.
static void BM_CropPhotoTo512(benchmark::State& a_state) {
    StockWorld w;
    w.de.te().engine().Extension<vesko::engine::RenderSystem>();
    Object::Create("Main Camera")->AddComponent<vesko::engine::Camera>();
    std::shared_ptr<Texture2D> photo = Texture2D::Create(4032, 3024, TextureFormat::RGB24);
    for (int y = 0; y < 3024; y += 7)
        for (int x = 0; x < 4032; x += 7) photo->SetPixel(x, y, Color{0.8f, 0.4f, 0.2f, 1});
    photo->Apply();
    for (auto _ : a_state) {
        std::vector<std::shared_ptr<Texture2D>> answers;
        vesko::ViewImageCrop* crop = w.nav->PushImageCropView(
            [&](std::shared_ptr<Texture2D> a_t) { answers.push_back(std::move(a_t)); }, photo, 1, 1, 512,
            512);
        w.Settle();
        w.StepFrames(2);
        const auto start = std::chrono::steady_clock::now();
        crop->OnBtnCrop();
        for (int i = 0; i < 10 && answers.empty(); ++i) w.StepFrame();
        const auto end = std::chrono::steady_clock::now();
        if (answers.empty() || !answers[0] || answers[0]->width() != 512) {
            a_state.SkipWithError("no 512 x 512 answer");
            break;
        }
        a_state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        w.Settle();
    }
}
BENCHMARK(BM_CropPhotoTo512)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vesko::bench::FixedCount(20, 1));
