#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/EventData.h"

namespace vesko::engine {

// Components receive pointer and selection events by deriving from these.
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& a_data) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& a_data) = 0;
};
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& a_data) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& a_data) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& a_data) = 0;
};
class InitializePotentialDragHandler {
public:
    virtual ~InitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& a_data) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& a_data) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData& a_data) = 0;
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& a_data) = 0;
};
class DropHandler {
public:
    virtual ~DropHandler() = default;
    virtual void OnDrop(PointerEventData& a_data) = 0;
};
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(PointerEventData& a_data) = 0;
};
class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    virtual void OnSelect() = 0;
};
class DeselectHandler {
public:
    virtual ~DeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Sent to the selected object once per frame (text fields read typed text here).
class UpdateSelectedHandler {
public:
    virtual ~UpdateSelectedHandler() = default;
    virtual void OnUpdateSelected() = 0;
};

// Delivery of events to handlers: only enabled components of active objects receive them.
namespace ExecuteEvents {

// Every handler of the kind on the object; true when there was one.
template <class H, class Fn>
bool Execute(Object* a_target, Fn&& a_call) {
    if (!a_target || !a_target->activeInHierarchy()) return false;
    std::vector<Ref<Component>> handlers;
    for (size_t i = 0; i < a_target->componentCount(); ++i) {
        Component* c = a_target->GetComponentAt(i);
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c)) handlers.emplace_back(c);
    }
    for (auto& ref : handlers)
        if (Component* c = ref.Get(); c && c->isActiveAndEnabled()) a_call(*dynamic_cast<H*>(c));
    return !handlers.empty();
}

template <class H>
bool CanHandle(const Object& a_object) {
    for (size_t i = 0; i < a_object.componentCount(); ++i) {
        Component* c = a_object.GetComponentAt(i);
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c)) return true;
    }
    return false;
}

// The nearest object, from the start up the hierarchy, with a handler of the kind.
template <class H>
Object* GetEventHandler(Object* a_start) {
    for (Object* o = a_start; o; o = o->parent())
        if (CanHandle<H>(*o)) return o;
    return nullptr;
}

// Delivers to the nearest handler up the hierarchy; answers the object that handled it.
template <class H, class Fn>
Object* ExecuteHierarchy(Object* a_start, Fn&& a_call) {
    Object* target = GetEventHandler<H>(a_start);
    if (target) Execute<H>(target, a_call);
    return target;
}

// Delivers to the handlers of every ancestor (parent first), for nested scroll views.
template <class H, class Fn>
void ExecuteAncestors(Object* a_start, Fn&& a_call) {
    std::vector<Ref<Object>> chain;
    for (Object* o = a_start ? a_start->parent() : nullptr; o; o = o->parent()) chain.emplace_back(o);
    for (auto& ref : chain)
        if (Object* o = ref.Get()) Execute<H>(o, a_call);
}

}  // namespace ExecuteEvents

}  // namespace vesko::engine
