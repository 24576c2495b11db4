#pragma once

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/support/TestEngine.h"
#include "tests/support/UiDriver.h"

namespace vesko::test::ui {

using namespace vesko::engine;

// A test engine with a 1080 x 1920 screen and a driver for its interface.
struct UiWorld {
    TestEngine te;
    UiDriver ui{te};
    UiWorld() { ui.SetScreenSize(1080, 1920); }
};

inline RectTransform* MakeRect(Object* a_parent, const std::string& a_name, Vec2 a_anchorMin,
                               Vec2 a_anchorMax, Vec2 a_pivot, Vec2 a_pos, Vec2 a_size) {
    Object* o = Object::Create(a_name, a_parent);
    RectTransform* rt = o->AddComponent<RectTransform>();
    rt->Set(a_anchorMin, a_anchorMax, a_pivot, a_pos, a_size);
    return rt;
}

// A centred rectangle of that size at that offset from the parent's centre.
inline RectTransform* MakeRect(Object* a_parent, const std::string& a_name, Vec2 a_pos, Vec2 a_size) {
    return MakeRect(a_parent, a_name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, a_pos, a_size);
}

// A root canvas with a graphic raycaster (unless asked otherwise) at that sorting order.
inline Canvas* MakeCanvas(const std::string& a_name, int a_nOrder = 0, bool a_bRaycaster = true,
                          Object* a_parent = nullptr) {
    Object* o = Object::Create(a_name, a_parent);
    o->AddComponent<RectTransform>();
    Canvas* c = o->AddComponent<Canvas>();
    c->SetSortingOrder(a_nOrder);
    if (a_bRaycaster) o->AddComponent<GraphicRaycaster>();
    return c;
}

inline Image* MakeImage(Object* a_parent, const std::string& a_name, Vec2 a_pos, Vec2 a_size) {
    RectTransform* rt = MakeRect(a_parent, a_name, a_pos, a_size);
    return rt->object().AddComponent<Image>();
}

// The rectangle's upper-left corner relative to its parent's upper-left corner (x right, y down).
inline Vec2 InsetInParent(RectTransform& a_rt) {
    RectTransform* p = a_rt.parentRect();
    Vec3 mine[4], parent[4];
    a_rt.GetWorldCorners(mine);
    p->GetWorldCorners(parent);
    return {mine[1].x - parent[1].x, parent[1].y - mine[1].y};
}

}  // namespace vesko::test::ui
