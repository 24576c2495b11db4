#pragma once

#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/ClassTable.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/RaycastResult.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {

class Canvas;
class Component;
class Engine;
class Graphic;
class Object;
class RectTransform;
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
// cost one pass over an array. When only transforms moved (a spinner turning over a long list), only the
// moved objects' subtrees are worked out again: the walk is depth-first, so a subtree's items and clips are
// contiguous.
class UiScene {
public:
    bool IsCurrent(const UiSystem& a_ui, const Engine& a_engine) const;
    // Brings the lists up to date, by subtrees where only transforms moved; the same lists as Rebuild.
    void Update(UiSystem& a_ui, Engine& a_engine);
    void Rebuild(UiSystem& a_ui, Engine& a_engine);
    // How many times the lists were made whole, and how many objects were worked out again since then.
    int64_t rebuilds() const { return m_nRebuilds; }
    int64_t nodesRefreshed() const { return m_nNodesRefreshed; }
    // Rounds of moved subtrees one update works out; moves still listed after them are dropped, which the
    // log says once.
    static constexpr int kMoveRounds = 3;

    // Bottom first.
    const std::vector<UiSortCanvas>& canvases() const { return m_canvases; }
    const std::vector<UiDrawItem>& items() const { return m_items; }
    const std::vector<UiClip>& clips() const { return m_clips; }
    // The items of the object and of everything below it, [first, second) in items(): the walk is
    // depth-first, so they lie together (and each canvas's items ascend). Empty for an object the lists do
    // not hold.
    std::pair<int, int> ItemsBelow(const Object& a_object) const;
    bool ClipsContain(int a_clip, Vec2 a_screen) const;

    // Every hittable graphic under the point, topmost first. With a canvas: only the graphics whose own
    // canvas it is, whether it has a raycaster or not.
    void Raycast(Vec2 a_screen, std::vector<RaycastResult>& a_out,
                 const Canvas* a_onlyCanvas = nullptr) const;

private:
    struct VisitState;
    // One active object as the walk met it: its items and clip, the end of its subtree, and what its
    // children derive from it.
    struct Node {
        Object* object = nullptr;
        RectTransform* rect = nullptr;
        int parent = -1;
        int end = 0;  // one past the last node of the subtree
        int firstItem = 0;
        int itemCount = 0;
        int clip = -1;  // its own clip
        bool groups = false;
        float alpha = 1;  // after its own groups
        bool blocks = true;
        Affine2 world;
    };
    void Visit(Object& a_object, int a_parent, VisitState a_state);
    // Works out the node's subtree again: matrices, rectangles, clip rectangles, group alpha.
    void Refresh(int a_node);
    // The node of an active object, or -1.
    int NodeOf(const Object& a_object) const;
    // What a component is to the lists (canvas, graphic, group...), found once per class.
    uint8_t RoleOf(const Component& a_c);
    void Record(UiSystem& a_ui, Engine& a_engine);

    ClassTable<uint8_t> m_roles;
    std::vector<UiSortCanvas> m_canvases;
    std::vector<UiDrawItem> m_items;
    std::vector<UiClip> m_clips;
    std::vector<Node> m_nodes;
    std::vector<Graphic*> m_objectGraphics;  // of the object being visited
    bool m_bToldMovesDropped = false;
    uint64_t m_nUiVersion = 0;
    uint64_t m_nListsVersion = 0;
    uint64_t m_nStructureVersion = 0;
    uint64_t m_nTransformVersion = 0;
    int m_nSequence = 0;
    int64_t m_nRebuilds = 0;
    int64_t m_nNodesRefreshed = 0;
};

}  // namespace vesko::engine
