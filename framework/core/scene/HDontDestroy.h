#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace vesko {

// Keeps the object tree it belongs to alive across scene loads.
class HDontDestroy : public engine::Component {
public:
    void Start() override;
};
VESKO_COMPONENT(HDontDestroy);

}  // namespace vesko
