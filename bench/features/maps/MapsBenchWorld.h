#pragma once

#include <optional>
#include <string_view>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "bench/features/maps/TimedFrame.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "tests/support/AppServer.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/TestEngine.h"
#include "tests/support/UiDriver.h"

namespace vesko::bench {

// The stored settings, texts and model cleared before a measured run, and the model again after it, so that
// no run sees what an earlier one left.
struct FreshAppState {
    FreshAppState() {
        DataManager::ResetForTests();
        Config::Init();
        Language::ResetForTests();
        Locale::ResetForTests();
        AppData::ResetForTests();
    }
    ~FreshAppState() { AppData::ResetForTests(); }
    FreshAppState(const FreshAppState&) = delete;
    FreshAppState& operator=(const FreshAppState&) = delete;
};

// How a benchmark's screen is drawn: not at all, every frame, or every frame with the packaged pictures.
enum class Drawing { Off, On, WithPackagedSprites };

// One run of a finder or map screen on the loopback world: fresh state, Korean texts, the app server the
// client is pointed at. A benchmark scripts the server and sets its values, then opens the screen.
struct MapsBenchWorld {
    FreshAppState fresh;
    test::NetworkWorld world;
    test::AppServer server{world.server};
    test::ScopedAppServerConfig config{server};
    std::optional<test::UiDriver> ui;

    MapsBenchWorld() { world.fake().ints["LANGUAGE_TYPE"] = 0; }

    // The diary database in the world's data folder, for screens that read favourites or departments.
    void InitDiary() {
        AppData::current().dbFever->Init(
            77, {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    }

    // The packaged navigation on a phone-sized screen, one frame stepped.
    Navigation* ShowNavigation(Drawing a_drawing = Drawing::On) {
        ui.emplace(world.engine.te());
        ui->SetScreenSize(1080, 1920);
        if (a_drawing != Drawing::Off) world.engine.te().engine().Extension<engine::RenderSystem>();
        if (a_drawing == Drawing::WithPackagedSprites)
            engine::InstallPackagedSpriteLoader(world.engine.te().engine());
        Navigation* nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepFrame();
        return nav;
    }

    // The screen of that name pushed on the navigation, one frame stepped.
    void Open(std::string_view a_view, Drawing a_drawing = Drawing::On) {
        Navigation* nav = ShowNavigation(a_drawing);
        nav->PushView(a_view);
        world.engine.StepFrame();
    }
};

}  // namespace vesko::bench
