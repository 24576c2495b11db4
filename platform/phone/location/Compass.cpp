/*
 * Looks up the one compass kept as an engine extension.
 */
#include "platform/phone/location/Compass.h"

#include "platform/engine/Engine.h"

namespace vesko::phone {

Compass& Compass::Of(engine::Engine& a_engine) { return a_engine.Extension<Compass>(); }

}  // namespace vesko::phone
