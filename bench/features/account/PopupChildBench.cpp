#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "bench/support/SmokeRun.h"
#include "features/account/PopupChild.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/UiDriver.h"

using namespace vesko;

namespace {

constexpr int kChildren = 20;

// The drawer opens over the main screen, whose texts (plain and bold) have loaded the fonts long before: a
// process's first text layout reads the whole font configuration, which is the application's start and not
// the drawer's road.
void LoadFontsAsTheMainScreenHas() {
    engine::Object* screen = engine::Object::Create("MainScreenTexts");
    screen->AddComponent<engine::RectTransform>();
    for (const auto style : {engine::Text::FontStyle::Normal, engine::Text::FontStyle::Bold}) {
        engine::Object* line = engine::Object::Create("Line", screen);
        line->AddComponent<engine::RectTransform>();
        auto* text = line->AddComponent<engine::Text>();
        text->SetFontStyle(style);
        text->SetText("Child 1 아이");
        text->DrawLayout();
    }
    engine::Object::Destroy(screen);
}

// The drawer pushed over an empty screen with 20 children, each with a photo file; measures every frame
// from the push until the drawer has arrived (target: no frame over 16 ms during the slide), and the frames
// until every row is bound. Argument 1 draws every frame, 0 leaves the drawing out.
void BM_DrawerOpening20ChildrenWithPhotos(benchmark::State& state) {
    double longest = 0, median = 0, frames = 0, longestAll = 0, opening = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::ScopedAppHooks hooks;
        test::DispatcherEngine de(60);
        test::UiDriver ui(de.te());
        ui.SetScreenSize(1080, 1920);
        if (state.range(0)) de.te().engine().Extension<engine::RenderSystem>();
        Language::SetLANGUAGE_TYPE(1);
        // The main screen's texts have read the string table long before, as they have loaded the fonts.
        Language::Init();
        HKeyValueData children;
        for (int i = 0; i < kChildren; ++i) {
            HKeyValueDataNode& row = children[std::to_string(i + 1)];
            row.SetChild("_id", std::to_string(i + 1));
            row.SetChild("name", "Child " + std::to_string(i + 1));
            row.SetChild("birthday", "2024-03-01 00:00:00");
            row.SetChild("url_baby_photo",
                         std::string(VESKO_SOURCE_DIR) + "/resources/assets/Images/Main/photo_default.png");
        }
        AppData::current().DataCache.SetBabyList(children);
        AppData::current().DataCache.SetSelBabyID(1);
        Navigation* nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        LoadFontsAsTheMainScreenHas();
        de.StepFrame();
        state.ResumeTiming();
        if (nav) nav->PushPopup("PopupChild", HParams(), false);
        std::vector<double> ms;
        int n = 0;
        // The photos load on the dispatcher's workers, in real time: the rows wait for them.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            PopupChild* drawer = PopupChild::current();
            if (drawer && drawer->isOpen() && drawer->boundRows() == kChildren) break;
            const auto start = std::chrono::steady_clock::now();
            de.StepFrame();
            const double frame =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The slide: the frames that start with the drawer moving (the push's frame builds it first).
            if (drawer && drawer->isSliding())
                ms.push_back(frame);
            else if (n == 0)
                opening = frame;
            longestAll = std::max(longestAll, frame);
            ++n;
        }
        state.PauseTiming();
        if (!PopupChild::current() || PopupChild::current()->boundRows() != kChildren) {
            state.SkipWithError(
                ("the drawer did not open with every row: " +
                 std::to_string(PopupChild::current() ? PopupChild::current()->boundRows() : -1))
                    .c_str());
            break;
        }
        frames = n;
        if (ms.empty()) ms.push_back(0);
        std::sort(ms.begin(), ms.end());
        longest = std::max(longest, ms.back());
        median = ms[ms.size() / 2];
        if (nav) nav->PopPopupAll(true);
        for (int i = 0; i < 3; ++i) de.StepFrame();
        AppData::ResetForTests();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["opening_frame_ms"] = opening;
    state.counters["longest_frame_any_ms"] = longestAll;
    state.counters["longest_slide_frame_ms"] = longest;
    state.counters["median_slide_frame_ms"] = median;
}
BENCHMARK(BM_DrawerOpening20ChildrenWithPhotos)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::FixedCount(3));

}  // namespace
