/*
 * Caches the sizes each rectangle asks for and runs the layout controllers over the parts that are
 * stale. A change raises flags on the rectangle and the groups above it and queues the topmost
 * one; the queued pass then walks down from there, all widths before any heights. Sizes are
 * computed on demand: the LayoutUtility getters go through EnsureInputs, which asks the sources
 * only when the flag for that axis is up. The flags, cached sizes and last laid-out size live in
 * the rectangle's m_layout.
 */
#include "platform/engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <typeinfo>

#include "platform/engine/ClassTable.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

namespace {

// What a component is to the layout depends on its class alone, and a failed dynamic_cast walks the whole
// class hierarchy; every change asks it of each component up the parents, so the answer is kept per class.
struct LayoutKind {
    bool controller = false;
    bool source = false;
};

const LayoutKind& KindOf(const Component& a_c) {
    thread_local ClassTable<LayoutKind> t_kinds;
    return t_kinds.Get(typeid(a_c), [&a_c] {
        return LayoutKind{dynamic_cast<const LayoutController*>(&a_c) != nullptr,
                          dynamic_cast<const LayoutSource*>(&a_c) != nullptr};
    });
}

// With a_bGroupsOnly, self controllers are passed over, so a parent that only fits itself ends the
// walk up to the layout root.
bool HasEnabledController(const Object& a_object, bool a_bGroupsOnly) {
    for (size_t i = 0; i < a_object.componentCount(); ++i) {
        Component* c = a_object.GetComponentAt(i);
        if (!KindOf(*c).controller || !c->isActiveAndEnabled()) continue;
        if (!(a_bGroupsOnly && Object::As<LayoutController>(c)->isSelfController())) return true;
    }
    return false;
}

int Depth(const Object& a_object) {
    int d = 0;
    for (const Object* o = a_object.parent(); o; o = o->parent()) ++d;
    return d;
}

}  // namespace

bool LayoutRebuilder::IsRebuilding() {
    UiSystem* ui = UiSystem::Find();
    return ui && ui->layout().rebuilding();
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& a_rect, int a_nAxes) {
    UiSystem* ui = UiSystem::Current();
    if (!ui) return;
    auto mark = [a_nAxes](RectTransform& a_rt) {
        auto& l = a_rt.m_layout;
        for (int axis = 0; axis < 2; ++axis) {
            // Bit 0 stands for widths and bit 1 for heights: a value of 2 skips axis 0 (2 & 1 is
            // 0) and marks axis 1 (2 & 2).
            if (!(a_nAxes & (1 << axis))) continue;
            l.inputDirty[axis] = true;
            l.needsSet[axis] = true;
        }
    };
    mark(a_rect);
    RectTransform* root = &a_rect;
    // Each group on the way up is marked too, because its own size may depend on this one and the
    // pass down enters only stale or resized children.
    for (RectTransform* p = a_rect.parentRect(); p && HasEnabledController(p->object(), true);
         p = p->parentRect()) {
        mark(*p);
        root = p;
    }
    // With no group above and no controller on the object there is nothing to run. The flags stay
    // up, so the next size query still asks the sources again.
    if (root == &a_rect && !HasEnabledController(a_rect.object(), false)) return;
    ui->layout().Queue(*root);
}

// Raises the same flags as MarkLayoutForRebuild for one axis, but queues nothing.
void LayoutRebuilder::MarkInputsDirty(RectTransform& a_rect, int a_axis) {
    a_rect.m_layout.inputDirty[a_axis] = true;
    a_rect.m_layout.needsSet[a_axis] = true;
    for (RectTransform* p = a_rect.parentRect(); p && HasEnabledController(p->object(), true);
         p = p->parentRect()) {
        p->m_layout.inputDirty[a_axis] = true;
        p->m_layout.needsSet[a_axis] = true;
    }
}

void LayoutRebuilder::Queue(RectTransform& a_root) {
    // Keeps a root from being queued twice; RebuildQueued lowers the flag again.
    if (a_root.m_layout.queued) return;
    a_root.m_layout.queued = true;
    m_queue.emplace_back(&a_root);
}

void LayoutRebuilder::EnsureInputs(RectTransform& a_rect, int a_axis) {
    auto& l = a_rect.m_layout;
    if (!l.inputDirty[a_axis]) return;
    // Lowered before the sources run, so a nested query for the same sizes returns the cached
    // values instead of recursing.
    l.inputDirty[a_axis] = false;
    const Object& o = a_rect.object();
    LayoutSource* sources[16];
    size_t n = 0;
    for (size_t i = 0; i < o.componentCount() && n < std::size(sources); ++i) {
        Component* c = o.GetComponentAt(i);
        if (KindOf(*c).source && c->isActiveAndEnabled()) sources[n++] = dynamic_cast<LayoutSource*>(c);
    }
    // Every source calculates before any size is read from them below.
    for (size_t i = 0; i < n; ++i) {
        if (a_axis == 0) {
            sources[i]->CalculateLayoutInputHorizontal();
        } else {
            sources[i]->CalculateLayoutInputVertical();
        }
    }
    // Picks one size from the sources, skipping negative ones. Values 50 and 80 at priority 0 give
    // 80; adding 30 at priority 1 gives 30, while -1 at priority 1 leaves 80. With no opinion at
    // all the result is 0.
    auto property = [&](auto a_get) {
        float value = 0;
        int best = 0;
        bool any = false;
        for (size_t i = 0; i < n; ++i) {
            const float v = a_get(*sources[i]);
            if (v < 0) continue;
            const int p = sources[i]->layoutPriority();
            if (!any || p > best) {
                value = v;
                best = p;
                any = true;
            } else if (p == best && v > value) {
                value = v;
            }
        }
        return value;
    };
    if (a_axis == 0) {
        l.min[0] = property([](const LayoutSource& s) { return s.minWidth(); });
        // Minimum and preferred size can come from different sources, so a minimum of 100 lifts a
        // preferred 60 to 100.
        l.preferred[0] =
            std::max(l.min[0], property([](const LayoutSource& s) { return s.preferredWidth(); }));
        l.flexible[0] = property([](const LayoutSource& s) { return s.flexibleWidth(); });
    } else {
        l.min[1] = property([](const LayoutSource& s) { return s.minHeight(); });
        l.preferred[1] =
            std::max(l.min[1], property([](const LayoutSource& s) { return s.preferredHeight(); }));
        l.flexible[1] = property([](const LayoutSource& s) { return s.flexibleHeight(); });
    }
}

void LayoutRebuilder::SetAxis(RectTransform& a_rect, int a_axis) {
    Object& o = a_rect.object();
    LayoutController* controllers[8];
    size_t n = 0;
    // The first pass takes the self controllers and the second the rest, so that a group places
    // its children in a rectangle that already has its final size.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < o.componentCount() && n < std::size(controllers); ++i) {
            Component* c = o.GetComponentAt(i);
            if (!KindOf(*c).controller || !c->isActiveAndEnabled()) continue;
            auto* lc = dynamic_cast<LayoutController*>(c);
            if (lc->isSelfController() == (pass == 0)) controllers[n++] = lc;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (a_axis == 0) {
            controllers[i]->SetLayoutHorizontal();
        } else {
            controllers[i]->SetLayoutVertical();
        }
    }
    a_rect.m_layout.needsSet[a_axis] = false;
    // Read after the controllers ran, since they may have resized this rectangle. A later
    // difference from this value shows that it was resized and needs another visit.
    a_rect.m_layout.lastSetSize[a_axis] = Axis(a_rect.size(), a_axis);
    for (size_t i = 0; i < o.childCount(); ++i) {
        Object* child = o.GetChild(i);
        if (!child->activeSelf()) continue;
        RectTransform* c = RectTransform::Of(*child);
        if (!c) continue;
        // The controllers above have already sized the children. A child last laid out at 120 and
        // now at 100 is entered; one still at 120 and not stale is skipped with its whole subtree.
        if (c->m_layout.needsSet[a_axis] || Axis(c->size(), a_axis) != c->m_layout.lastSetSize[a_axis])
            SetAxis(*c, a_axis);
    }
}

void LayoutRebuilder::Rebuild(RectTransform& a_root) {
    for (int axis = 0; axis < 2; ++axis) {
        const auto& l = a_root.m_layout;
        if (l.needsSet[axis] || Axis(a_root.size(), axis) != l.lastSetSize[axis]) SetAxis(a_root, axis);
    }
}

void LayoutRebuilder::RebuildQueued() {
    if (m_queue.empty()) return;
    std::vector<std::pair<int, RectTransform*>> roots;
    // Taken out first, so that a root marked during the rebuild lands in the emptied queue and
    // waits for the next call.
    auto queue = std::move(m_queue);
    m_queue.clear();
    for (auto& ref : queue) {
        RectTransform* rt = ref.Get();
        if (!rt) continue;
        // Lowered even for a root that is skipped as inactive; otherwise it could never be queued
        // again.
        rt->m_layout.queued = false;
        if (rt->IsDestroyed() || !rt->object().activeInHierarchy()) continue;
        roots.emplace_back(Depth(rt->object()), rt);
    }
    // Shallow roots go first: if one of them also lays out a deeper root, Rebuild finds that one
    // up to date and does nothing. Equal depths keep their queue order.
    std::stable_sort(roots.begin(), roots.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // A count rather than a flag, so a forced rebuild inside this pass does not end the rebuilding
    // state early.
    ++m_nRebuilding;
    for (auto& [depth, rt] : roots) Rebuild(*rt);
    --m_nRebuilding;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& a_rect) {
    UiSystem* ui = UiSystem::Current();
    if (!ui) return;
    // Raising all flags first makes the checks in Rebuild and SetAxis let the subtree through.
    // Groups above the rectangle are not marked.
    a_rect.object().Walk(true, [](const Object& a_o) {
        if (RectTransform* rt = RectTransform::Of(a_o)) {
            auto& l = rt->m_layout;
            l.inputDirty[0] = l.inputDirty[1] = true;
            l.needsSet[0] = l.needsSet[1] = true;
        }
        return true;
    });
    auto& lr = ui->layout();
    ++lr.m_nRebuilding;
    Rebuild(a_rect);
    --lr.m_nRebuilding;
}

float LayoutUtility::GetMinSize(RectTransform& a_rect, int a_axis) {
    LayoutRebuilder::EnsureInputs(a_rect, a_axis);
    return a_rect.m_layout.min[a_axis];
}

float LayoutUtility::GetPreferredSize(RectTransform& a_rect, int a_axis) {
    LayoutRebuilder::EnsureInputs(a_rect, a_axis);
    return a_rect.m_layout.preferred[a_axis];
}

float LayoutUtility::GetFlexibleSize(RectTransform& a_rect, int a_axis) {
    LayoutRebuilder::EnsureInputs(a_rect, a_axis);
    return a_rect.m_layout.flexible[a_axis];
}

}  // namespace vesko::engine
