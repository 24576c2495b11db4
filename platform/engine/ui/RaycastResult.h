#pragma once

#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace vesko::engine {

class Canvas;
class Graphic;
class Object;

// One graphic found under a screen point.
struct RaycastResult {
    Ref<Object> gameObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;  // the graphic's own (nearest) canvas
    int sortingLayer = 0;
    int32_t sortingOrder = 0;
    int depth = 0;  // drawing position inside its sorting canvas
    Vec2 screenPosition{};
    bool isValid() const { return gameObject.Get() != nullptr; }
};

}  // namespace vesko::engine
