#pragma once

#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/ui/RaycastResult.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {

class Canvas;
class Component;
class Engine;
class Graphic;
class UiSystem;

// A rectangle that clips what is drawn and hit below it (a mask or a rect mask), in its object's space. A
// mask's graphic also gives the shape drawing is clipped to inside the rectangle: its sprite's alpha.
struct UiClip {
    Affine2 worldToLocal;
    Rect rect;
    int parent = -1;  // the clip around this one
    const Graphic* shape = nullptr;
};

// One graphic in drawing order, with everything drawing and hit testing need.
struct UiDrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // nearest canvas
    Affine2 localToWorld;
    Affine2 worldToLocal;
    Rect rect;
    int clip = -1;
    float alpha = 1;              // product of the canvas groups above
    bool drawn = true;            // false for a mask graphic that is not shown
    bool hittable = false;        // raycast target, not blocked by a group, with an invertible transform
    bool underRaycaster = false;  // its canvas has an enabled graphic raycaster
    int depth = 0;
};

// A canvas that sorts on its own, with its graphics in drawing order.
struct UiSortCanvas {
    Canvas* canvas = nullptr;
    int layer = 0;
    int32_t order = 0;
    int sequence = 0;  // hierarchy order, for equal orders
    std::vector<int> items;
};

// The flattened view of every canvas: which graphics are drawn in which order, where, clipped by what. It is
// rebuilt only when the scene or an interface component changed, so hit tests over thousands of graphics
// cost one pass over an array.
class UiScene {
public:
    bool IsCurrent(const UiSystem& a_ui, const Engine& a_engine) const;
    void Rebuild(UiSystem& a_ui, Engine& a_engine);

    // Bottom first.
    const std::vector<UiSortCanvas>& canvases() const { return m_canvases; }
    const std::vector<UiDrawItem>& items() const { return m_items; }
    const std::vector<UiClip>& clips() const { return m_clips; }
    bool ClipsContain(int a_clip, Vec2 a_screen) const;

    // Every hittable graphic under the point, topmost first. With a canvas: only the graphics whose own
    // canvas it is, whether it has a raycaster or not.
    void Raycast(Vec2 a_screen, std::vector<RaycastResult>& a_out,
                 const Canvas* a_onlyCanvas = nullptr) const;

private:
    struct VisitState;
    void Visit(Object& a_object, const Affine2& a_parentWorld, VisitState a_state);
    // What a component is to the lists (canvas, graphic, group...), found once per class.
    uint8_t RoleOf(const Component& a_c);

    std::vector<std::pair<const std::type_info*, uint8_t>> m_roles;
    std::vector<UiSortCanvas> m_canvases;
    std::vector<UiDrawItem> m_items;
    std::vector<UiClip> m_clips;
    uint64_t m_nUiVersion = 0;
    uint64_t m_nTransformVersion = 0;
    int m_nSequence = 0;
};

}  // namespace vesko::engine
