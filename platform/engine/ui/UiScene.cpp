/*
 * Flattens the active object trees into lists for drawing and hit testing: nodes in depth-first
 * order, draw items, clips and sorted canvases, which refer to each other by index. Update
 * compares version counters and then does nothing, refreshes the moved subtrees in place, or
 * rebuilds everything. A refresh relies on the structure being the one last built. Raycast reads
 * the lists as they stand and does not update them, so Update has to run first after a change.
 */
#include "platform/engine/ui/UiScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

// What an object hands down to its children. It is passed by value, so a change made for one
// subtree does not reach its siblings. sortCanvas is an index into m_canvases as it stands during
// a rebuild and means nothing once that list is sorted.
struct UiScene::VisitState {
    Canvas* canvas = nullptr;
    int sortCanvas = -1;
    bool raycaster = false;
    int clip = -1;
    float alpha = 1;
    bool blocks = true;
};

namespace {

// Only the rotation about z counts. Without one, the matrix is a plain scale and shift and needs
// no sine or cosine: scale (2, 3) at (10, 20) takes the point (1, 1) to (12, 23).
Affine2 LocalTransform(const Object& a_o) {
    const Vec3 p = a_o.localPosition();
    const Vec3 s = a_o.localScale();
    const float deg = a_o.localEulerAngles().z;
    if (deg == 0) return {s.x, 0, 0, s.y, p.x, p.y, p.z};
    return Affine2::FromTRS(p, deg, s);
}

// Tests the determinant, so a scale of zero on either axis fails. NaN fails as well, as its
// comparison is false.
bool Invertible(const Affine2& a_m) { return std::fabs(a_m.a * a_m.d - a_m.b * a_m.c) > 1e-12f; }

// A canvas group's alpha multiplies those of the groups above it, and what lies below it takes hits only
// while every group above lets it; a group that ignores the groups above starts again from its own.
void ApplyGroup(const CanvasGroup& a_group, float& a_fAlpha, bool& a_bBlocks) {
    if (a_group.ignoreParentGroups()) {
        a_fAlpha = a_group.alpha();
        a_bBlocks = a_group.blocksRaycasts();
    } else {
        // Two nested groups at 0.5 give 0.25; if the inner one ignores its parents, it gives 0.5.
        a_fAlpha *= a_group.alpha();
        a_bBlocks = a_bBlocks && a_group.blocksRaycasts();
    }
}

// The values are single bits, tested with &, but RoleOf gives a component just one of them.
enum Role : uint8_t {
    kNone = 0,
    kCanvas = 1,
    kGraphic = 2,
    kGroup = 4,
    kRaycaster = 8,
    kMask = 16,
    kRectMask = 32,
};

}  // namespace

bool UiScene::IsCurrent(const UiSystem& a_ui, const Engine& a_engine) const {
    return m_nUiVersion == a_ui.version() && m_nTransformVersion == a_engine.transformVersion();
}

// Ends both a rebuild and a refresh. The lists and structure versions later decide between the
// two; the other two versions decide whether there is anything to do.
void UiScene::Record(UiSystem& a_ui, Engine& a_engine) {
    // Read afterwards: settling rectangles while the lists are made counts as part of them.
    m_nUiVersion = a_ui.version();
    m_nListsVersion = a_ui.listsVersion();
    m_nStructureVersion = a_engine.structureVersion();
    m_nTransformVersion = a_engine.transformVersion();
    a_engine.ClearMoved();
}

void UiScene::Update(UiSystem& a_ui, Engine& a_engine) {
    if (IsCurrent(a_ui, a_engine)) return;
    if (m_nListsVersion != a_ui.listsVersion() || m_nStructureVersion != a_engine.structureVersion()) {
        Rebuild(a_ui, a_engine);
        return;
    }
    // Only transforms moved (or only what graphics show, which the lists do not hold). Settling a
    // rectangle while its subtree is worked out may move it again, so that round is taken once more.
    std::vector<int> roots;
    // With no moved objects the loop is skipped, and a change in what graphics show costs no more
    // than recording the versions.
    for (int round = 0; round < kMoveRounds && !a_engine.movedObjects().empty(); ++round) {
        roots.clear();
        for (const Object* o : a_engine.movedObjects()) {
            const int node = NodeOf(*o);
            if (node >= 0) {
                roots.push_back(node);
            } else if (o->activeInHierarchy()) {
                Rebuild(a_ui, a_engine);  // an active object the lists do not know: they are not the scene's
                return;
            }
        }
        // Cleared before the refresh, not after, so that moves caused by settling rectangles are
        // kept for the next round.
        a_engine.ClearMoved();
        // A parent's index is lower than those of its descendants, so sorting puts it first. With
        // roots 3, 5 and 9 and node 3 ending at 7, nodes 3 to 6 are refreshed once, 5 is skipped
        // and 9 follows. An object listed twice is skipped in the same way.
        std::sort(roots.begin(), roots.end());
        int covered = 0;
        for (int node : roots) {
            if (node < covered) continue;  // inside a subtree just worked out
            Refresh(node);
            covered = m_nodes[node].end;
        }
    }
    // A rectangle that moves whenever it is read (at a position that is not a number) would keep the rounds
    // going: its moves are dropped with the others still listed, and that is said once.
    if (!a_engine.movedObjects().empty() && !m_bToldMovesDropped) {
        m_bToldMovesDropped = true;
        Log::Warning("interface lists: moves of " + std::to_string(a_engine.movedObjects().size()) +
                     " object(s) still listed after " + std::to_string(kMoveRounds) +
                     " rounds were dropped (first: " + a_engine.movedObjects().front()->name() + ")");
    }
    Record(a_ui, a_engine);
}

// Visits the active scene before the persistent one, so at equal layer and order the persistent
// scene's canvases come later and are hit first. Sorting moves the canvases alone; the item
// indices they hold stay valid because m_items is not reordered.
void UiScene::Rebuild(UiSystem& a_ui, Engine& a_engine) {
    m_canvases.clear();
    m_items.clear();
    m_clips.clear();
    m_nodes.clear();
    m_nSequence = 0;
    ++m_nRebuilds;
    m_nNodesRefreshed = 0;
    for (Scene* scene : {&a_engine.activeScene(), &a_engine.persistentScene()})
        for (size_t i = 0; i < scene->rootCount(); ++i) Visit(*scene->GetRoot(i), -1, VisitState{});
    std::stable_sort(m_canvases.begin(), m_canvases.end(), [](const UiSortCanvas& a, const UiSortCanvas& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });
    Record(a_ui, a_engine);
}

// The index kept in the object may be left over from an earlier build. It counts only if it is in
// range and the node there still points back to this object; otherwise the answer is -1.
int UiScene::NodeOf(const Object& a_object) const {
    const int node = a_object.m_nViewNode;
    return node >= 0 && static_cast<size_t>(node) < m_nodes.size() && m_nodes[node].object == &a_object ? node
                                                                                                        : -1;
}

// Answers a half-open range of m_items. Depth-first order keeps a subtree's items together, so
// they stop where the first node after it begins: with firstItem 4 and a next node starting at 9,
// the range is {4, 9}. An object not in the lists gets an empty range.
std::pair<int, int> UiScene::ItemsBelow(const Object& a_object) const {
    const int node = NodeOf(a_object);
    if (node < 0) return {0, 0};
    const size_t end = static_cast<size_t>(m_nodes[node].end);
    const int last = end < m_nodes.size() ? m_nodes[end].firstItem : static_cast<int>(m_items.size());
    return {m_nodes[node].firstItem, last};
}

void UiScene::Visit(Object& a_object, int a_parent, VisitState a_state) {
    // An inactive object ends the descent, so nothing below it gets a node, and checking the
    // object's own flag is enough.
    if (!a_object.activeSelf()) return;
    RectTransform* rt = RectTransform::Of(a_object);
    const Rect rect = rt ? rt->rect() : Rect{};  // settles the local position first
    const Affine2 world = (a_parent >= 0 ? m_nodes[a_parent].world : Affine2{}) * LocalTransform(a_object);

    Canvas* canvas = nullptr;
    bool raycaster = false;
    bool groups = false;
    // However many graphics the object has; taken before the children, which use the list again.
    std::vector<Graphic*>& graphics = m_objectGraphics;
    graphics.clear();
    Mask* mask = nullptr;
    bool rectMask = false;
    for (size_t i = 0; i < a_object.componentCount(); ++i) {
        Component* c = a_object.GetComponentAt(i);
        const uint8_t role = RoleOf(*c);
        if (role == kNone || !c->isActiveAndEnabled()) continue;
        if (role & kCanvas) {
            canvas = static_cast<Canvas*>(c);
        } else if (role & kGraphic) {
            graphics.push_back(static_cast<Graphic*>(c));
        } else if (role & kGroup) {
            groups = true;
            // Items are made after this loop, so a group also affects the graphics of its own
            // object, wherever it stands among the components.
            ApplyGroup(*static_cast<const CanvasGroup*>(c), a_state.alpha, a_state.blocks);
        } else if (role & kRaycaster) {
            raycaster = true;
        } else if (role & kMask) {
            mask = static_cast<Mask*>(c);
        } else if (role & kRectMask) {
            rectMask = true;
        }
    }
    if (canvas) {
        a_state.canvas = canvas;
        // Replaces the inherited value instead of adding to it: a nested canvas without a
        // raycaster takes its graphics out of general hit tests, even below a canvas that has one.
        a_state.raycaster = raycaster;
        // A nested canvas that does not override sorting adds its items to the list of the canvas
        // above, while the items still name the nested one as their canvas.
        if (a_state.sortCanvas < 0 || canvas->overrideSorting()) {
            UiSortCanvas sc;
            sc.canvas = canvas;
            sc.layer = canvas->sortingLayerID();
            sc.order = canvas->sortingOrder();
            sc.sequence = m_nSequence++;
            m_canvases.push_back(std::move(sc));
            a_state.sortCanvas = static_cast<int>(m_canvases.size()) - 1;
        }
    }
    const int self = static_cast<int>(m_nodes.size());
    a_object.m_nViewNode = self;
    Node& node = m_nodes.emplace_back();
    node.object = &a_object;
    node.rect = rt;
    node.parent = a_parent;
    node.firstItem = static_cast<int>(m_items.size());
    node.groups = groups;
    node.alpha = a_state.alpha;
    node.blocks = a_state.blocks;
    node.world = world;

    const bool clipsHere = rt && ((mask && mask->MaskEnabled()) || rectMask);
    // The inverse is worked out only where an item or a clip will use it. A flattened object keeps
    // its items but cannot be hit.
    const bool invertible =
        (a_state.canvas && rt && !graphics.empty()) || clipsHere ? Invertible(world) : false;
    const Affine2 inverse = invertible ? world.Inverse() : Affine2{};
    if (a_state.canvas && rt) {
        for (Graphic* graphic : graphics) {
            UiDrawItem item;
            item.graphic = graphic;
            item.canvas = a_state.canvas;
            item.localToWorld = world;
            item.worldToLocal = inverse;
            item.rect = rect;
            // The clip from above, not the object's own, which is added further down: a mask does
            // not clip its own graphic.
            item.clip = a_state.clip;
            item.alpha = a_state.alpha;
            // A hidden mask graphic keeps its item, so it can still take hits.
            item.drawn = !(mask && mask->graphic() == graphic && !mask->showMaskGraphic());
            item.hittable = graphic->raycastTarget() && a_state.blocks && invertible;
            item.underRaycaster = a_state.raycaster;
            auto& sc = m_canvases[a_state.sortCanvas];
            // Depth counts through the whole sorted canvas, including items of nested canvases
            // that share it.
            item.depth = static_cast<int>(sc.items.size());
            sc.items.push_back(static_cast<int>(m_items.size()));
            m_items.push_back(item);
        }
    }
    m_nodes[self].itemCount = static_cast<int>(m_items.size()) - m_nodes[self].firstItem;
    if (clipsHere) {
        const bool shaped = mask && mask->MaskEnabled();
        // Each clip links to the one around it, so one index stands for the whole chain. A null
        // graphic means the rectangle alone clips.
        m_clips.push_back(
            {inverse, invertible ? rect : Rect{}, a_state.clip, shaped ? mask->graphic() : nullptr});
        a_state.clip = static_cast<int>(m_clips.size()) - 1;
        m_nodes[self].clip = a_state.clip;
    }
    // Children come after the object's own items and so lie above them. The recursion may grow
    // m_nodes and move its storage, so the node is reached by index from here on, not through the
    // reference taken earlier.
    for (size_t i = 0; i < a_object.childCount(); ++i) Visit(*a_object.GetChild(i), self, a_state);
    m_nodes[self].end = static_cast<int>(m_nodes.size());
}

// Walks the subtree as a plain index range. Parents precede children, so each parent's values are
// ready when read; the parent of the first node must already be current, which the ascending order
// in Update ensures.
void UiScene::Refresh(int a_node) {
    const int end = m_nodes[a_node].end;
    m_nNodesRefreshed += end - a_node;
    for (int n = a_node; n < end; ++n) {
        Node& node = m_nodes[n];
        const Node* parent = node.parent >= 0 ? &m_nodes[node.parent] : nullptr;
        const Rect rect = node.rect ? node.rect->rect() : Rect{};  // settles the local position first
        node.world = (parent ? parent->world : Affine2{}) * LocalTransform(*node.object);
        // Starts again from the parent's value, since multiplying the node's old alpha would apply
        // a group once more at each refresh.
        node.alpha = parent ? parent->alpha : 1.f;
        node.blocks = parent ? parent->blocks : true;
        if (node.groups) {
            const Object& o = *node.object;
            for (size_t i = 0; i < o.componentCount(); ++i) {
                Component* c = o.GetComponentAt(i);
                if (!(RoleOf(*c) & kGroup) || !c->isActiveAndEnabled()) continue;
                ApplyGroup(*static_cast<const CanvasGroup*>(c), node.alpha, node.blocks);
            }
        }
        // Such a node matters only for the transform, alpha and blocking its children read.
        if (node.itemCount == 0 && node.clip < 0) continue;
        const bool invertible = Invertible(node.world);
        const Affine2 inverse = invertible ? node.world.Inverse() : Affine2{};
        // Items are changed in place; their order, depth, canvas and clip index stay as the
        // rebuild set them.
        for (int i = node.firstItem; i < node.firstItem + node.itemCount; ++i) {
            UiDrawItem& item = m_items[static_cast<size_t>(i)];
            item.localToWorld = node.world;
            item.worldToLocal = inverse;
            item.rect = rect;
            item.alpha = node.alpha;
            item.hittable = item.graphic->raycastTarget() && node.blocks && invertible;
        }
        if (node.clip >= 0) {
            UiClip& clip = m_clips[static_cast<size_t>(node.clip)];
            clip.worldToLocal = inverse;
            clip.rect = invertible ? rect : Rect{};
        }
    }
}

// The key is the component's concrete type, so the answer must not depend on the state of one
// instance. Derived types get the role of their base, and the first match wins.
uint8_t UiScene::RoleOf(const Component& a_c) {
    return m_roles.Get(typeid(a_c), [&a_c]() -> uint8_t {
        if (dynamic_cast<const Canvas*>(&a_c)) return kCanvas;
        if (dynamic_cast<const Graphic*>(&a_c)) return kGraphic;
        if (dynamic_cast<const CanvasGroup*>(&a_c)) return kGroup;
        if (dynamic_cast<const GraphicRaycaster*>(&a_c)) return kRaycaster;
        if (dynamic_cast<const Mask*>(&a_c)) return kMask;
        if (dynamic_cast<const RectMask2D*>(&a_c)) return kRectMask;
        return kNone;
    });
}

// Walks from the innermost clip outwards and stops at the first that misses; -1 means no clip and
// passes. Each test is made in the clip's own space, so rotated clips work too. It looks at
// rectangles, not at the shape of a mask's graphic.
bool UiScene::ClipsContain(int a_clip, Vec2 a_screen) const {
    for (int c = a_clip; c >= 0; c = m_clips[c].parent) {
        const Vec3 p = m_clips[c].worldToLocal.Apply({a_screen.x, a_screen.y, 0});
        if (!m_clips[c].rect.Contains({p.x, p.y})) return false;
    }
    return true;
}

// Goes through canvases and items backwards, so hits come out topmost first. Hits are appended,
// and a_out is not cleared.
void UiScene::Raycast(Vec2 a_screen, std::vector<RaycastResult>& a_out, const Canvas* a_onlyCanvas) const {
    for (auto sc = m_canvases.rbegin(); sc != m_canvases.rend(); ++sc) {
        for (auto it = sc->items.rbegin(); it != sc->items.rend(); ++it) {
            const UiDrawItem& item = m_items[*it];
            if (!item.hittable) continue;
            // Asking for one canvas does without the raycaster, but leaves out graphics whose
            // nearest canvas is a nested one.
            if (a_onlyCanvas ? item.canvas != a_onlyCanvas : !item.underRaycaster) continue;
            const Affine2& m = item.worldToLocal;
            // Takes the point into the item's space. For an item at (10, 20) with scale 2, the
            // point (30, 40) becomes (10, 10). Positive padding widens the rectangle on both
            // sides, and its edges count as inside.
            const float x = m.a * a_screen.x + m.c * a_screen.y + m.tx;
            const float y = m.b * a_screen.x + m.d * a_screen.y + m.ty;
            const Vec2 pad = item.graphic->raycastPadding();
            if (x < item.rect.x - pad.x || x > item.rect.xMax() + pad.x || y < item.rect.y - pad.y ||
                y > item.rect.yMax() + pad.y)
                continue;
            // The cheap rectangle test comes first; the clip chain and the graphic's own check run
            // for the few items that pass it.
            if (item.clip >= 0 && !ClipsContain(item.clip, a_screen)) continue;
            if (!item.graphic->IsRaycastLocationValid(a_screen)) continue;
            RaycastResult r;
            r.gameObject.Reset(&item.graphic->object());
            r.graphic.Reset(item.graphic);
            r.canvas.Reset(item.canvas);
            // Layer and order are those of the sorted canvas, which may be one above the canvas
            // named in the result.
            r.sortingLayer = sc->layer;
            r.sortingOrder = sc->order;
            r.depth = item.depth;
            r.screenPosition = a_screen;
            a_out.push_back(std::move(r));
        }
    }
}

}  // namespace vesko::engine
