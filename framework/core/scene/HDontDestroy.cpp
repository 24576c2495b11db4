/*
 * At Start, exempts its object from removal on scene loads, only while playing.
 */
#include "framework/core/scene/HDontDestroy.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace vesko {

void HDontDestroy::Start() {
    if (engine::Engine::isPlaying()) engine::Object::DontDestroyOnLoad(&object());
}

}  // namespace vesko
