// The advertising component's two main-thread costs: one banner refresh on a screen with all three banner
// areas (house banners; image addresses left empty, so no image is decoded), and building the derived lists
// from a 200-entry ad list. Targets: under 2 ms and under 3 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/ads/AdLists.h"
#include "app/device/ads/AdManager.h"
#include "bench/support/SmokeRun.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/engine/ui/LayoutElement.h"
#include "tests/framework/ui/screens/ViewScene.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/FakeAppHooks.h"

using namespace vesko;

namespace {

// A list of a_nCount entries: banner groups of kind 1 (two ads a group), single banners, start and quit ads.
std::string AdListJson(int a_nCount) {
    std::string json = "[";
    for (int i = 0; i < a_nCount; ++i) {
        const int kind = i % 10 < 6 ? 1 : (i % 10 == 6 ? 11 : (i % 10 == 7 ? 12 : (i % 10 == 8 ? 2 : 3)));
        if (i) json += ",";
        json += "{\"_id\":\"" + std::to_string(1000 + i) + "\",\"ad_type\":\"" + std::to_string(kind) +
                "\",\"is_group\":\"" + std::to_string(kind == 1 ? i / 2 + 1 : 0) +
                "\",\"img_url\":\"\",\"link_url\":\"https://example.com/" + std::to_string(i) +
                "\",\"view_date_end\":\"2099-12-31 23:59:59\"}";
    }
    return json + "]";
}

struct BannerWorld {
    test::ScopedAppHooks hooks;
    test::DispatcherEngine de{60};
    std::unique_ptr<test::ui::ViewScene> screen;
    AdManager* ads = nullptr;

    BannerWorld() {
        DataManager::ResetForTests();
        Config::Init();
        Locale::ResetForTests();
        AppData::ResetForTests();
        hooks.fake().locale = "kr";
        engine::Object::Create("Locale")->AddComponent<Locale>();
        de.StepPasses(3);
        // Offline: the list comes from the cache at once and no outside banner is drawn.
        engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::NotReachable);
        DataManager::SetString("LAST_AD_LIST", AdListJson(40));
        Navigation* nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        de.StepFrame();
        engine::Object* object = engine::Object::Create("AdManager");
        ads = object->AddComponent<AdManager>();
        ads->BannerViewObj.path = "Ad/BannerViewObj";
        ads->BannerViewObjBetaNote.path = "Ad/BannerViewObjBetaNote";
        screen = std::make_unique<test::ui::ViewScene>(false, "ViewMain");
        screen->root->AddComponent<HDicObject>();
        float y = -300;
        for (const char* name : {"AdBannerAreaT1", "AdBannerAreaT11", "AdBannerAreaT12"}) {
            auto* rect = test::ui::MakeRect(&screen->body->object(), name, {0.5f, 1}, {0.5f, 1}, {0.5f, 1},
                                            {0, y}, {1080, 270});
            rect->object().AddComponent<engine::LayoutElement>();
            rect->object().AddComponent<HDicMark>();
            y -= 400;
        }
        nav->PushView(screen->view);
        de.StepPasses(4);
        ads->SetAdEnable(true);
        de.StepPasses(4);
    }
    ~BannerWorld() {
        de.DrainWorkers();
        engine::Platform::SetInternetReachabilityOverride(std::nullopt);
        AdManager::ResetForTests();
        AppData::ResetForTests();
        Locale::ResetForTests();
        DataManager::ResetForTests();
    }
};

}  // namespace

static void BM_BannerRefreshThreeAreas(benchmark::State& a_state) {
    BannerWorld w;
    for (auto _ : a_state) {
        w.ads->RefreshBanner();
        a_state.PauseTiming();
        // The single banners' image waits end here, outside the figure.
        w.de.StepFrame();
        a_state.ResumeTiming();
    }
    if (!w.ads->LastMainChoice()) a_state.SkipWithError("no main banner was chosen");
}
BENCHMARK(BM_BannerRefreshThreeAreas)->Iterations(bench::FixedCount(300, 3))->Unit(benchmark::kMicrosecond);

static void BM_BuildDerivedLists200(benchmark::State& a_state) {
    HKeyValueData list;
    list.SetJsonString(AdListJson(200));
    for (auto _ : a_state) {
        AdLists lists = AdLists::Build(list);
        benchmark::DoNotOptimize(lists);
    }
}
BENCHMARK(BM_BuildDerivedLists200)->Unit(benchmark::kMicrosecond);
