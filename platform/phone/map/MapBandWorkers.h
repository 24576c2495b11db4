#pragma once

#include "platform/engine/render/RenderBands.h"

namespace vesko::phone {

// The map draws its pictures in bands with the engine's band helpers.
using MapBandWorkers = engine::RenderBands;

}  // namespace vesko::phone
