/*
 * Brings up the clinic edition in an engine: drawing and sprites first, then the platform
 * identity, the device hooks and the screen, and last the scene, which is built while it loads.
 * The scene builder returns nothing, so its success travels back through one static flag. When the
 * start answers false, the second function gives the caller a reason to print.
 */
#include "apps/clinic/ClinicStart.h"

#include <memory>
#include <vector>

#include "app/device/DeviceHooksImpl.h"
#include "framework/ui/navigation/HViewLoader.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Platform.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/templates/Templates.h"

namespace vesko {

namespace {

constexpr const char* kStartScene = "Start/ClinicStartScene";
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

bool& StartBuilt() {
    static bool s_bBuilt = false;
    return s_bBuilt;
}

void BuildStartScene(engine::Engine&) {
    StartBuilt() = InstantiateTemplate<HViewLoader>(engine::TemplateRef{kStartScene}, nullptr) != nullptr;
}

}  // namespace

bool StartClinicEdition(engine::Engine& a_engine) {
    a_engine.Extension<engine::RenderSystem>();
    engine::InstallPackagedSpriteLoader(a_engine);
    // The desktop edition's identity (type 30): no native side is called, and its queries answer at once.
    engine::Platform::SetOperatingSystemOverride("Windows (clinic desktop edition)");
    DeviceHooks::Install(std::make_shared<DeviceHooksImpl>());
    engine::ScreenState& screen = a_engine.screen();
    screen.width = kScreenWidth;
    screen.height = kScreenHeight;
    screen.safeArea = {0, 0, static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight)};
    screen.orientation = engine::DeviceOrientation::LandscapeLeft;
    // Cleared first, so that a builder that does not run cannot leave an earlier start's answer
    // standing.
    StartBuilt() = false;
    a_engine.RegisterScene("ClinicStart", BuildStartScene);
    a_engine.LoadSceneNow("ClinicStart");
    return StartBuilt();
}

std::string ClinicStartSceneProblem() {
    // Loads the template for its error list; with no errors, the cause left to report is a root
    // without the view loader.
    const std::vector<std::string> errors = engine::Templates::Load(kStartScene);
    if (!errors.empty()) return errors.front();
    return std::string(kStartScene) + " has no view loader at its root";
}

}  // namespace vesko
