/*
 * Decides once, when a drag begins, whether this view or its ancestors get it, and keeps that
 * choice in routeToParent for the moves that follow. The begin handler must therefore run before
 * the drag and end handlers; until it has, the flag is false and the drag stays here.
 */
#include "framework/ui/lists/ScrollRectEx.h"

#include <cmath>

#include "platform/engine/Registry.h"

namespace vesko {

using engine::PointerEventData;
namespace ExecuteEvents = engine::ExecuteEvents;

void ScrollRectEx::OnInitializePotentialDrag(PointerEventData& a_data) {
    // Every enclosing scroll view stops, as this one does, when a finger comes down.
    ExecuteEvents::ExecuteAncestors<engine::InitializePotentialDragHandler>(
        &object(), [&](engine::InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(a_data); });
    ScrollRectFaster::OnInitializePotentialDrag(a_data);
}

void ScrollRectEx::OnBeginDrag(PointerEventData& a_data) {
    const float dx = std::fabs(a_data.delta.x), dy = std::fabs(a_data.delta.y);
    // Both comparisons are strict, so an exact diagonal stays here. In a vertical-only view a
    // delta of (8, 3) goes to the ancestors, while (3, 8) scrolls this view.
    routeToParent = (!horizontal() && dx > dy) || (!vertical() && dx < dy);
    if (routeToParent)
        ExecuteEvents::ExecuteAncestors<engine::BeginDragHandler>(
            &object(), [&](engine::BeginDragHandler& h) { h.OnBeginDrag(a_data); });
    else
        ScrollRectFaster::OnBeginDrag(a_data);
}

void ScrollRectEx::OnDrag(PointerEventData& a_data) {
    if (routeToParent)
        ExecuteEvents::ExecuteAncestors<engine::DragHandler>(
            &object(), [&](engine::DragHandler& h) { h.OnDrag(a_data); });
    else
        ScrollRectFaster::OnDrag(a_data);
}

void ScrollRectEx::OnEndDrag(PointerEventData& a_data) {
    if (routeToParent)
        ExecuteEvents::ExecuteAncestors<engine::EndDragHandler>(
            &object(), [&](engine::EndDragHandler& h) { h.OnEndDrag(a_data); });
    else
        ScrollRectFaster::OnEndDrag(a_data);
    // Cleared last, because the branch above still needs it to deliver the end event.
    routeToParent = false;
}

VESKO_COMPONENT(ScrollRectEx, .Base<ScrollRectFaster>());

}  // namespace vesko
