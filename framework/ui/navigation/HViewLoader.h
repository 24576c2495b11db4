#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/templates/ResourceRefs.h"

namespace vesko {

class HView;
class Navigation;

// Opens the first screens of the start scene. On its first frame it makes the navigation when none exists,
// waits until the application controller (the phone's or the clinic's) has started, and then pushes the intro
// screen, once per run of the process, or else the start screens, one per frame in their order.
class HViewLoader : public engine::Component {
public:
    // Made when no navigation exists yet.
    engine::TemplateRefOf<Navigation> NavigationObj;
    // Shown on the first load of the start scene in this process; may be unset.
    engine::TemplateRefOf<HView> IntroView;
    // Pushed in order on later loads, and on the first one without an intro.
    std::vector<engine::TemplateRefOf<HView>> LoadViews;

    // Whether the intro screen has been pushed in this process.
    static inline bool m_bIntroShown = false;

    HViewLoader() = default;
    HViewLoader(const HViewLoader& a_other)
        : engine::Component(a_other),
          NavigationObj(a_other.NavigationObj),
          IntroView(a_other.IntroView),
          LoadViews(a_other.LoadViews) {}

    // The loader of the loaded scene, or none.
    static HViewLoader* current() { return s_current.Get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::FrameTask OnLoadViews();

    static inline engine::Ref<HViewLoader> s_current;
};

}  // namespace vesko
