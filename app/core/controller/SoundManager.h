#pragma once

#include "framework/core/resources/HSoundManager.h"
#include "platform/engine/Registry.h"

namespace vesko {

class AppData;

// The application's sound manager, a component of the start scene: the first one made is current from its
// creation on and, taken out of the start scene, kept across scene loads; one that comes later (a reloaded
// start scene) is destroyed. Source 0 plays the start music, source 1 the button click of the screens. Main
// thread only.
class SoundManager : public HSoundManager {
public:
    // The running manager, or none.
    static SoundManager* current();

    void Awake() override;

    AppData* m_appData = nullptr;
};
VESKO_COMPONENT(SoundManager, .Base<HSoundManager>());

}  // namespace vesko
