#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/SmokeRun.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

// The language switch over the open stack a parent has when switching it in the settings: the main screen,
// the settings menu and the account screen. Each iteration flips the language and lets every open screen
// and popup refresh its fonts and language-bound texts (Navigation::UpdateLanguage); the target is under
// 10 ms.
static void BM_UpdateLanguageOverMainSettingsAndAccount(benchmark::State& a_state) {
    test::AppWorld world;
    world.SeedLogin({.userNo = 12,
                     .id = "mira",
                     .password = "pw",
                     .credential = "tok-mira",
                     .record = {{"user_type", "0"}, {"email", "mira@example.com"}}});
    if (!world.Start() || !world.StepUntil([&] { return world.OnlyView("ViewMain"); })) {
        a_state.SkipWithError("the main screen never came");
        return;
    }
    Navigation& nav = *Navigation::current();
    nav.PopPopupAll(true);
    nav.PushView("ViewSetting");
    world.StepFrames(5);
    nav.PushView("ViewSettingUserInfo");
    world.StepFrames(5);
    if (world.Views() != std::vector<std::string>{"ViewMain", "ViewSetting", "ViewSettingUserInfo"}) {
        a_state.SkipWithError("the settings stack did not open");
        return;
    }
    int type = Language::LANGUAGE_TYPE();
    for (auto _ : a_state) {
        type = 1 - type;
        const auto start = std::chrono::steady_clock::now();
        Language::SetLANGUAGE_TYPE(type);
        nav.UpdateLanguage();
        a_state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_UpdateLanguageOverMainSettingsAndAccount)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vesko::bench::FixedCount(50, 4));
