/*
 * Runs the start sequence as a frame task, so that waiting for the controller and building the
 * screens is spread over frames. Since anything may change between two frames, the current
 * navigation is looked up again before each push, and a push without one is skipped.
 */
#include "framework/ui/navigation/HViewLoader.h"

#include "framework/ui/UiHooks.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace {

bool ControllerStarted() {
    const auto hooks = UiHooks::Get();
    return hooks->IsAppManagerInit() || hooks->IsAppManagerHInit();
}

// The instance goes under the navigation, so that it lives as long as the stack that holds it.
HView* Instantiate(const engine::TemplateRef& a_template, Navigation& a_nav) {
    return InstantiateTemplate<HView>(a_template, &a_nav.object());
}

}  // namespace

void HViewLoader::Awake() { s_current.Reset(this); }

// A newer loader may have registered itself already; only the loader still registered clears the
// entry.
void HViewLoader::OnDestroy() {
    if (s_current.Get() == this) s_current.Reset();
}

void HViewLoader::Start() { StartFrameTask(OnLoadViews()); }

engine::FrameTask HViewLoader::OnLoadViews() {
    // A failure is logged but does not end the task.
    if (!Navigation::current() && !InstantiateTemplate<Navigation>(NavigationObj, nullptr))
        engine::Log::Error("HViewLoader: no navigation could be made from " + NavigationObj.path);
    while (!ControllerStarted()) co_await engine::NextFrame{};
    if (!m_bIntroShown && !IntroView.empty()) {
        // Set before the push, so an intro that cannot be instantiated counts as shown and is not
        // tried again.
        m_bIntroShown = true;
        if (Navigation* nav = Navigation::current())
            if (HView* intro = Instantiate(IntroView, *nav)) nav->PushView(intro);
        co_return;
    }
    // A copy, because the loop is suspended between screens and a change to the member meanwhile
    // would invalidate the iteration.
    const std::vector<engine::TemplateRefOf<HView>> views = LoadViews;
    for (const auto& view : views) {
        if (Navigation* nav = Navigation::current())
            if (HView* instance = Instantiate(view, *nav)) nav->PushView(instance);
        co_await engine::NextFrame{};
    }
}

VESKO_COMPONENT(HViewLoader, .Field("NavigationObj", &HViewLoader::NavigationObj)
                                 .Field("IntroView", &HViewLoader::IntroView)
                                 .Field("LoadViews", &HViewLoader::LoadViews));

}  // namespace vesko
