/*
 * Requests the shared base layer and drops the result, since the first request alone starts the
 * read; without an engine nothing happens.
 */
#include "platform/phone/map/MapBasePreload.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/phone/map/MapBaseLayer.h"

namespace vesko::phone {

void MapBasePreload::Awake() {
    if (const engine::Engine* e = engine::Engine::current()) MapBaseLayer::Shared(e->resources());
}

VESKO_COMPONENT(MapBasePreload);

}  // namespace vesko::phone
