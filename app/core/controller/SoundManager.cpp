#include "app/core/controller/SoundManager.h"

#include "app/core/model/AppData.h"

namespace vesko {

SoundManager* SoundManager::current() { return dynamic_cast<SoundManager*>(HSoundManager::current()); }

void SoundManager::Awake() {
    HSoundManager::Awake();
    // A second manager (a reloaded start scene) takes nothing: StartAsCurrent destroys it.
    const HSoundManager* running = HSoundManager::current();
    if (!running || running == this) m_appData = &AppData::current();
    StartAsCurrent();
}

}  // namespace vesko
