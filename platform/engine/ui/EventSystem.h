#pragma once

#include <map>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/ui/EventData.h"
#include "platform/engine/ui/RaycastResult.h"

namespace vesko::engine {

class Input;
class Object;
class UiSystem;

// Turns the polled input into pointer events on the graphics under the pointers, once per frame at the event
// dispatch phase: press, click, potential drag, begin drag, drag, end drag, drop, enter, exit and scroll,
// each delivered to the nearest handler up the hierarchy from the topmost hit. A press turns into a drag once
// the pointer has moved the drag threshold away from where it was pressed; a drag takes the click away. It
// also keeps the selected object.
class EventSystem {
public:
    explicit EventSystem(UiSystem& a_ui) : m_ui(a_ui) {}

    // Of the current engine; none without one.
    static EventSystem* current();

    Object* currentSelectedGameObject() const { return m_selected.Get(); }
    void SetSelectedGameObject(Object* a_object);
    bool alreadySelecting() const { return m_bSelecting; }
    int pixelDragThreshold() const { return m_nDragThreshold; }
    void SetPixelDragThreshold(int a_n) { m_nDragThreshold = a_n < 0 ? 0 : a_n; }

    // Every graphic under the point on canvases with a raycaster, topmost first.
    void RaycastAll(Vec2 a_screen, std::vector<RaycastResult>& a_out) const;
    // Whether the pointer (-1 the mouse, else a finger id) was over an interface object at the last dispatch.
    bool IsPointerOverGameObject(int a_pointerId = -1) const;
    const PointerEventData* pointer(int a_pointerId) const;

    // One frame of dispatch.
    void Process();

private:
    void ProcessTouches(const Input& a_in);
    void ProcessMouse(const Input& a_in);
    void Hit(PointerEventData& a_data);
    void ProcessPress(PointerEventData& a_data, bool a_bPressed, bool a_bReleased, bool a_bTouch);
    void ProcessDrag(PointerEventData& a_data);
    void HandleEnterExit(PointerEventData& a_data, Object* a_newEnter);
    void DeselectIfSelectionChanged(Object* a_currentOver);

    UiSystem& m_ui;
    Ref<Object> m_selected;
    bool m_bSelecting = false;
    int m_nDragThreshold = 10;
    std::map<int, PointerEventData> m_pointers;
    std::map<int, Ref<Object>> m_pointerClick;  // per pointer: the click handler found at the press
    mutable std::vector<RaycastResult> m_hits;
};

}  // namespace vesko::engine
