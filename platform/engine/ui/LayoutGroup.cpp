/*
 * Gathers the children that take part in a layout group, keeps the group's size totals per axis
 * and places children along an axis. The horizontal input step collects the children, so it must
 * come before their sizes are summed. A changed setting marks the group's rectangle for a rebuild
 * instead of moving children at once.
 */
#include "platform/engine/ui/LayoutGroup.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/LayoutRebuilder.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko::engine {

RectTransform& LayoutGroup::rectTransform() const { return *RectTransform::Ensure(object()); }

void LayoutGroup::SetPadding(RectOffset a_padding) { Change(m_padding, a_padding); }

void LayoutGroup::SetChildAlignment(TextAnchor a_alignment) { Change(m_childAlignment, a_alignment); }

void LayoutGroup::SetDirty() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

void LayoutGroup::CollectChildren() {
    m_rectChildren.clear();
    const Object& o = object();
    for (size_t i = 0; i < o.childCount(); ++i) {
        Object* child = o.GetChild(i);
        if (!child->activeSelf()) continue;
        RectTransform* rt = RectTransform::Of(*child);
        if (!rt || LayoutElement::IgnoresLayout(*child)) continue;
        m_rectChildren.push_back(rt);
    }
    Engine* e = Engine::current();
    // rectChildren() compares this version to know when to collect again; without an engine it
    // returns the list as last collected.
    m_nChildrenStructure = e ? e->structureVersion() : 0;
}

const std::vector<RectTransform*>& LayoutGroup::rectChildren() {
    // Recollected after any tree change, so the list never holds a child that went away.
    Engine* e = Engine::current();
    if (e && e->structureVersion() != m_nChildrenStructure) CollectChildren();
    return m_rectChildren;
}

void LayoutGroup::CalculateLayoutInputHorizontal() { CollectChildren(); }

void LayoutGroup::DescribeKind(KindBuilder<LayoutGroup>& a_b) {
    a_b.Field("padding", &LayoutGroup::m_padding).Field("childAlignment", &LayoutGroup::m_childAlignment);
}

void LayoutGroup::SetLayoutInputForAxis(float a_min, float a_preferred, float a_flexible, int a_axis) {
    m_totalMin[a_axis] = a_min;
    m_totalPreferred[a_axis] = a_preferred;
    m_totalFlexible[a_axis] = a_flexible;
}

// The alignment fraction decides how much of the free space goes in front. Size 200, padding 10 on
// the left and 20 in total, children 100 and fraction 0.5 give 10 + 80 * 0.5 = 50. Children that
// need more than there is make the surplus negative, which pulls the start back.
float LayoutGroup::GetStartOffset(int a_axis, float a_requiredSpaceWithoutPadding) const {
    const float required =
        a_requiredSpaceWithoutPadding + (a_axis == 0 ? m_padding.horizontal() : m_padding.vertical());
    const float available = Axis(rectTransform().size(), a_axis);
    const float surplus = available - required;
    return (a_axis == 0 ? m_padding.left : m_padding.top) + surplus * GetAlignmentOnAxis(a_axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& a_child, int a_axis, float a_pos, float a_scale) {
    SetChildAlongAxis(a_child, a_axis, a_pos, Axis(a_child.sizeDelta(), a_axis), a_scale);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& a_child, int a_axis, float a_pos, float a_size,
                                    float a_scale) {
    const Vec2 pivot = a_child.pivot();
    Vec2 sd = a_child.sizeDelta();
    SetAxis(sd, a_axis, a_size);
    Vec2 ap = a_child.anchoredPosition();
    // The position is that of the pivot and y grows upwards, so distances from the top turn
    // negative. With pos 10, size 40, pivot 0.5 and scale 1, x is 10 + 20 = 30 and y is -10 - 20 =
    // -30.
    SetAxis(ap, a_axis,
            a_axis == 0 ? a_pos + a_size * pivot.x * a_scale : -a_pos - a_size * (1 - pivot.y) * a_scale);
    a_child.Set({0, 1}, {0, 1}, pivot, ap, sd);
}

}  // namespace vesko::engine
