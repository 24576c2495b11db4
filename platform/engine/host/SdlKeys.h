#pragma once

#include <cstdint>

#include "platform/engine/ui/Input.h"

namespace vesko::engine {

// The engine's key for an SDL key code (SDL_Keycode); None for keys the engine does not know.
KeyCode KeyFromSdl(int32_t a_nSdlKey);

}  // namespace vesko::engine
