/*
 * Turns the frame's touch or mouse state into pointer, drag, scroll and selection events for the
 * objects under each pointer. For each pointer it raycasts, then handles press and release, then
 * enter and exit, then dragging; the selected object gets its update last. One record per pointer
 * id carries press, drag and hover state between frames, so these steps depend on their order.
 * Handlers run in between and can change that record, which is why some objects are read from it
 * again.
 */
#include "platform/engine/ui/EventSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/EventHandlers.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/UiScene.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

namespace {
constexpr int kMousePointer = -1;
constexpr double kDoubleClickSeconds = 0.3;

bool ShouldStartDrag(Vec2 a_press, Vec2 a_current, float a_threshold, bool a_bUseThreshold) {
    if (!a_bUseThreshold) return true;
    const Vec2 d = a_current - a_press;
    // Squared lengths are compared, which spares a square root: a move of (6, 8) gives 100 and
    // just meets a threshold of 10.
    return d.x * d.x + d.y * d.y >= a_threshold * a_threshold;
}
}  // namespace

EventSystem* EventSystem::current() {
    UiSystem* ui = UiSystem::Current();
    return ui ? &ui->events() : nullptr;
}

void EventSystem::SetSelectedGameObject(Object* a_object) {
    // A handler that selects something from within OnSelect or OnDeselect comes back in here;
    // refusing it keeps two selection changes from interleaving.
    if (m_bSelecting) {
        Log::Warning("an object was selected while another selection was being made; it is ignored");
        return;
    }
    if (m_selected.Get() == a_object) return;
    m_bSelecting = true;
    Object* old = m_selected.Get();
    // The old object is told while it is still recorded as selected, and the new one is recorded
    // before it is told. Either may be null, which Execute accepts.
    ExecuteEvents::Execute<DeselectHandler>(old, [](DeselectHandler& h) { h.OnDeselect(); });
    m_selected.Reset(a_object);
    ExecuteEvents::Execute<SelectHandler>(a_object, [](SelectHandler& h) { h.OnSelect(); });
    m_bSelecting = false;
}

void EventSystem::RaycastAll(Vec2 a_screen, std::vector<RaycastResult>& a_out) const {
    m_ui.scene().Raycast(a_screen, a_out);
}

bool EventSystem::IsPointerOverGameObject(int a_pointerId) const {
    auto it = m_pointers.find(a_pointerId);
    // This reads the result of the last enter and exit pass and casts no ray. An unknown id, such
    // as that of a lifted finger, answers false.
    return it != m_pointers.end() && it->second.pointerEnter.Get() != nullptr;
}

const PointerEventData* EventSystem::pointer(int a_pointerId) const {
    auto it = m_pointers.find(a_pointerId);
    return it == m_pointers.end() ? nullptr : &it->second;
}

void EventSystem::Hit(PointerEventData& a_data) {
    m_hits.clear();
    RaycastAll(a_data.position, m_hits);
    // The first result counts as the hit, so the order the scene gives decides. A miss stores an
    // empty result, so that the previous hit does not linger.
    a_data.pointerCurrentRaycast = m_hits.empty() ? RaycastResult{} : m_hits.front();
}

void EventSystem::Process() {
    Input* in = Input::Current();
    if (!in) return;
    // While there are touches the mouse is not read, so a press reported both ways is delivered
    // once.
    if (in->touchCount() > 0) {
        ProcessTouches(*in);
    } else if (in->mousePresent()) {
        ProcessMouse(*in);
    }
    // Read after the pointers, so an object selected by this frame's press gets its first update
    // in the same frame.
    if (Object* selected = m_selected.Get())
        ExecuteEvents::Execute<UpdateSelectedHandler>(selected,
                                                      [](UpdateSelectedHandler& h) { h.OnUpdateSelected(); });
}

void EventSystem::ProcessTouches(const Input& a_in) {
    for (const Touch& t : a_in.touches()) {
        const bool pressed = t.phase == TouchPhase::Began;
        const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        auto [it, created] = m_pointers.try_emplace(t.fingerId);
        PointerEventData& data = it->second;
        // A new touch starts without movement; otherwise the jump from the finger's earlier place
        // would count as a drag.
        if (created || pressed) {
            data.pointerId = t.fingerId;
            data.position = t.position;
            data.delta = {};
        } else {
            data.delta = t.position - data.position;
            data.position = t.position;
        }
        data.button = PointerEventData::Button::Left;
        data.scrollDelta = {};
        Hit(data);
        ProcessPress(data, pressed, released, true);
        if (!released) {
            HandleEnterExit(data, data.pointerCurrentRaycast.gameObject.Get());
            ProcessDrag(data);
        } else {
            // The record is erased last because data refers into it. ProcessPress has already sent
            // the exits for a lifted finger.
            m_pointers.erase(t.fingerId);
            m_pointerClick.erase(t.fingerId);
        }
    }
}

void EventSystem::ProcessMouse(const Input& a_in) {
    auto [it, created] = m_pointers.try_emplace(kMousePointer);
    PointerEventData& data = it->second;
    const Vec2 pos = a_in.rawMousePosition();
    data.pointerId = kMousePointer;
    // On first sight the mouse has no earlier position, so it counts as still.
    data.delta = created ? Vec2{} : pos - data.position;
    data.position = pos;
    data.button = PointerEventData::Button::Left;
    data.scrollDelta = {0, a_in.mouseScrollDelta()};
    Hit(data);
    ProcessPress(data, a_in.MouseDown(0), a_in.MouseUp(0), false);
    HandleEnterExit(data, data.pointerCurrentRaycast.gameObject.Get());
    ProcessDrag(data);
    if (data.scrollDelta.y != 0) {
        Object* over = data.pointerCurrentRaycast.gameObject.Get();
        ExecuteEvents::ExecuteHierarchy<ScrollHandler>(over, [&](ScrollHandler& h) { h.OnScroll(data); });
    }
}

void EventSystem::DeselectIfSelectionChanged(Object* a_currentOver) {
    Object* handler = ExecuteEvents::GetEventHandler<SelectHandler>(a_currentOver);
    // Pressing the selected object or a child without its own select handler keeps the selection.
    // Anything else clears it, and choosing a new one is left to the handlers that run next.
    if (handler != m_selected.Get()) SetSelectedGameObject(nullptr);
}

void EventSystem::ProcessPress(PointerEventData& a_data, bool a_bPressed, bool a_bReleased, bool a_bTouch) {
    Object* over = a_data.pointerCurrentRaycast.gameObject.Get();
    // Kept apart from pointerPress because the object that takes the press and the one that takes
    // the click can differ, as when a press handler sits on a child of a button.
    Ref<Object>& click = m_pointerClick[a_data.pointerId];
    if (a_bPressed) {
        a_data.eligibleForClick = true;
        a_data.delta = {};
        a_data.dragging = false;
        a_data.useDragThreshold = true;
        a_data.used = false;
        a_data.pressPosition = a_data.position;
        a_data.pointerPressRaycast = a_data.pointerCurrentRaycast;
        DeselectIfSelectionChanged(over);
        // A finger does not hover before it lands, so what lies under it is entered here, ahead of
        // the pointer down event.
        if (a_bTouch && a_data.pointerEnter.Get() != over) HandleEnterExit(a_data, over);
        Object* pressed = ExecuteEvents::ExecuteHierarchy<PointerDownHandler>(
            over, [&](PointerDownHandler& h) { h.OnPointerDown(a_data); });
        Object* clickHandler = ExecuteEvents::GetEventHandler<PointerClickHandler>(over);
        // With no press handler the click handler stands in, so that click counting has an object
        // to compare.
        if (!pressed) pressed = clickHandler;
        const double now = Engine::current() ? Engine::current()->realtimeSinceStartup() : 0;
        if (pressed && pressed == a_data.lastPress.Get()) {
            // The gap is measured from the previous press, not the first: presses at 1.0, 1.2 and
            // 1.4 s count 1, 2, 3, and one at 1.8 s starts again at 1.
            a_data.clickCount = now - a_data.clickTime < kDoubleClickSeconds ? a_data.clickCount + 1 : 1;
        } else {
            a_data.clickCount = 1;
        }
        a_data.clickTime = now;
        a_data.pointerPress.Reset(pressed);
        a_data.rawPointerPress.Reset(over);
        a_data.lastPress.Reset(pressed);
        click.Reset(clickHandler);
        // The drag target is fixed at the press, though dragging waits for movement. Its handler
        // may turn off useDragThreshold here to begin at the first movement.
        a_data.pointerDrag.Reset(ExecuteEvents::GetEventHandler<DragHandler>(over));
        if (Object* drag = a_data.pointerDrag.Get())
            ExecuteEvents::Execute<InitializePotentialDragHandler>(
                drag, [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(a_data); });
    }
    if (a_bReleased) {
        ExecuteEvents::Execute<PointerUpHandler>(a_data.pointerPress.Get(),
                                                 [&](PointerUpHandler& h) { h.OnPointerUp(a_data); });
        Object* clickHandler = ExecuteEvents::GetEventHandler<PointerClickHandler>(over);
        // A click needs the release over the same click handler as the press; pressing one button
        // and letting go over another clicks neither.
        if (click.Get() && click.Get() == clickHandler && a_data.eligibleForClick)
            ExecuteEvents::Execute<PointerClickHandler>(
                clickHandler, [&](PointerClickHandler& h) { h.OnPointerClick(a_data); });
        // The drop goes to what lies under the pointer, and comes before the end of the drag so
        // that pointerDrag still names the dragged object.
        if (a_data.pointerDrag.Get() && a_data.dragging)
            ExecuteEvents::ExecuteHierarchy<DropHandler>(over, [&](DropHandler& h) { h.OnDrop(a_data); });
        a_data.eligibleForClick = false;
        a_data.pointerPress.Reset();
        a_data.rawPointerPress.Reset();
        click.Reset();
        // The handler still sees dragging and pointerDrag as set; they are cleared only
        // afterwards.
        if (Object* drag = a_data.pointerDrag.Get(); drag && a_data.dragging)
            ExecuteEvents::Execute<EndDragHandler>(drag, [&](EndDragHandler& h) { h.OnEndDrag(a_data); });
        a_data.dragging = false;
        a_data.pointerDrag.Reset();
        // A finger that lifts leaves whatever it was over.
        if (a_bTouch) HandleEnterExit(a_data, nullptr);
    }
}

void EventSystem::ProcessDrag(PointerEventData& a_data) {
    Object* drag = a_data.pointerDrag.Get();
    if (!a_data.IsPointerMoving() || !drag) return;
    // The threshold matters only for the start. Once begun, the drag goes on even if the pointer
    // returns to where it was pressed.
    if (!a_data.dragging && ShouldStartDrag(a_data.pressPosition, a_data.position,
                                            static_cast<float>(m_nDragThreshold), a_data.useDragThreshold)) {
        ExecuteEvents::Execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(a_data); });
        a_data.dragging = true;
    }
    if (!a_data.dragging) return;
    // Read again, since a begin handler may have cleared the target.
    if ((drag = a_data.pointerDrag.Get()) == nullptr) return;
    // When another object holds the press, it gets its pointer up now and loses the click: a
    // button in a scroll view is let go once the view drags. If the same object takes both, its
    // press stays and a click can still follow.
    if (a_data.pointerPress.Get() != drag) {
        ExecuteEvents::Execute<PointerUpHandler>(a_data.pointerPress.Get(),
                                                 [&](PointerUpHandler& h) { h.OnPointerUp(a_data); });
        a_data.eligibleForClick = false;
        a_data.pointerPress.Reset();
        a_data.rawPointerPress.Reset();
    }
    ExecuteEvents::Execute<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(a_data); });
}

void EventSystem::HandleEnterExit(PointerEventData& a_data, Object* a_newEnter) {
    Object* old = a_data.pointerEnter.Get();
    if (old == a_newEnter) return;
    // The common ancestor stays entered; everything below it on the old side is left.
    Object* common = nullptr;
    // Climbs from the old object and stops at the first ancestor that the new one shares. Moving
    // between two children of one panel exits the first and enters the second, and the panel hears
    // nothing.
    for (Object* a = old; a && !common; a = a->parent())
        for (Object* b = a_newEnter; b; b = b->parent())
            if (a == b) {
                common = a;
                break;
            }
    // Both chains are gathered before any handler runs, so a handler that moves objects in the
    // hierarchy does not upset the walk.
    std::vector<Ref<Object>> leaving, entering;
    for (Object* o = old; o && o != common; o = o->parent()) leaving.emplace_back(o);
    for (Object* o = a_newEnter; o && o != common; o = o->parent()) entering.emplace_back(o);
    for (auto& ref : leaving)
        ExecuteEvents::Execute<PointerExitHandler>(ref.Get(),
                                                   [&](PointerExitHandler& h) { h.OnPointerExit(a_data); });
    // Changed between the two rounds: exit handlers still see the old object here, enter handlers
    // the new one.
    a_data.pointerEnter.Reset(a_newEnter);
    // The chain was gathered upwards, so walking it backwards enters parents before children,
    // while exits run from the child outwards.
    for (auto it = entering.rbegin(); it != entering.rend(); ++it)
        ExecuteEvents::Execute<PointerEnterHandler>(
            it->Get(), [&](PointerEnterHandler& h) { h.OnPointerEnter(a_data); });
}

}  // namespace vesko::engine
