#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace vesko {

// Puts the renderer on its object (not an interface graphic) on a sorting layer and order when it starts;
// an empty layer name or a negative order leaves the renderer as the template set it.
class HRendererSort : public engine::Component {
public:
    std::string LayuerName;
    int SortOrder = 0;

    void Start() override;
};

}  // namespace vesko
