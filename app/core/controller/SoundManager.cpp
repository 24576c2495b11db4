#include "app/core/controller/SoundManager.h"

#include "app/core/model/AppData.h"
#include "platform/engine/Object.h"

namespace vesko {

SoundManager* SoundManager::current() { return dynamic_cast<SoundManager*>(HSoundManager::current()); }

void SoundManager::Awake() {
    HSoundManager::Awake();
    // A second manager (a reloaded start scene) takes nothing: StartAsCurrent destroys it.
    const HSoundManager* running = HSoundManager::current();
    if (!running || running == this) {
        m_appData = &AppData::current();
        // Only its own object (with its sources) outlives the start scene, not the scene it came with.
        if (object().parent()) object().SetParent(nullptr, false);
    }
    StartAsCurrent();
}

}  // namespace vesko
