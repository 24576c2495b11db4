#pragma once

#include "platform/engine/Component.h"

namespace vesko::phone {

// Placed in the start scene: starts reading the packaged base layer on its worker as the application
// starts, so that the first map screen finds it read instead of drawing the plain background first.
class MapBasePreload : public engine::Component {
public:
    void Awake() override;
};

}  // namespace vesko::phone
