#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/RaycastResult.h"

namespace vesko::engine {

class Canvas;

// Lets the event system hit the graphics of the canvas on its object (not those of nested canvases, which
// need their own).
class GraphicRaycaster : public Component {
public:
    Canvas* canvas() const;
    // The canvas's hittable graphics under the screen point, topmost first.
    void Raycast(Vec2 a_screen, std::vector<RaycastResult>& a_out) const;

    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }

private:
    void Changed();
};

}  // namespace vesko::engine
