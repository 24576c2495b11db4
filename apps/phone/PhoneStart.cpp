#include "apps/phone/PhoneStart.h"

#include <memory>
#include <string_view>
#include <vector>

#include "app/device/DeviceServices.h"
#include "app/device/ads/AdManager.h"
#include "features/fever/ViewResult.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/HViewLoader.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/templates/Templates.h"
#include "platform/phone/native/AndroidSide.h"
#include "platform/phone/native/NativeSide.h"

namespace vesko {

namespace {

constexpr const char* kStartScene = "Start/StartScene";

bool& StartBuilt() {
    static bool s_bBuilt = false;
    return s_bBuilt;
}

// The controller in the scene brings up the dispatcher, the settings store and the texts as it is created.
void BuildStartScene(engine::Engine&) {
    StartBuilt() = InstantiateTemplate<HViewLoader>(engine::TemplateRef{kStartScene}, nullptr) != nullptr;
}

// The Android side's texts come from the string tables; its reminders need a title even where the tables
// have none.
std::string AndroidSideText(std::string_view a_key) {
    std::string text = Language::GetString(a_key);
    // A table that lacks the name still titles its reminders.
    if (text.empty() && a_key == "APP_NAME") text = "Vesko";
    return text;
}

}  // namespace

bool StartPhoneEdition(engine::Engine& a_engine) {
    a_engine.Extension<engine::RenderSystem>();
    engine::InstallPackagedSpriteLoader(a_engine);
    phone::AndroidSideOptions sideOptions;
    sideOptions.text = AndroidSideText;
    phone::NativeSideSlot::Of(a_engine).Install(
        std::make_shared<phone::AndroidSide>(a_engine, std::move(sideOptions)));
    // Before the scene: the controller starts the bridge through the device hooks as it is created.
    InstallDeviceServices(a_engine);
    // The result screen's interstitial is the advertising component's.
    ViewResult::SetShowInterstitial([] {
        if (AdManager* ads = AdManager::current()) ads->ShowAdmobFad();
    });
    StartBuilt() = false;
    a_engine.RegisterScene("Start", BuildStartScene);
    a_engine.LoadSceneNow("Start");
    return StartBuilt();
}

std::string StartSceneProblem() {
    const std::vector<std::string> errors = engine::Templates::Load(kStartScene);
    if (!errors.empty()) return errors.front();
    return std::string(kStartScene) + " has no view loader at its root";
}

}  // namespace vesko
