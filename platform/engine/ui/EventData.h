#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/RaycastResult.h"

namespace vesko::engine {

class Object;

// What a pointer (the mouse, or one finger) is doing, handed to the handlers of its events.
class PointerEventData {
public:
    enum class Button { Left = 0, Right = 1, Middle = 2 };

    int pointerId = -1;  // -1 the mouse, else the finger id
    Button button = Button::Left;
    Vec2 position{};
    Vec2 delta{};
    Vec2 pressPosition{};
    Vec2 scrollDelta{};
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<Object> pointerEnter;     // the object the pointer is over, as last told
    Ref<Object> pointerPress;     // the object that took the press
    Ref<Object> rawPointerPress;  // the object hit at the press, handler or not
    Ref<Object> lastPress;
    Ref<Object> pointerDrag;  // the object that takes the drag
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;
    bool used = false;

    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

}  // namespace vesko::engine
