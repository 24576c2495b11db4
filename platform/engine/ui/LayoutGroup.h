#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {

class RectTransform;
template <class T>
class KindBuilder;

// Base of the layout groups: lays out the active children (in sibling order, minus those that ignore
// layout) inside the padding, and reports the size the children need to its own parent.
class LayoutGroup : public Component, public LayoutSource, public LayoutController {
public:
    RectOffset padding() const { return m_padding; }
    void SetPadding(RectOffset a_padding);
    TextAnchor childAlignment() const { return m_childAlignment; }
    void SetChildAlignment(TextAnchor a_alignment);

    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return m_totalMin[0]; }
    float preferredWidth() const override { return m_totalPreferred[0]; }
    float flexibleWidth() const override { return m_totalFlexible[0]; }
    float minHeight() const override { return m_totalMin[1]; }
    float preferredHeight() const override { return m_totalPreferred[1]; }
    float flexibleHeight() const override { return m_totalFlexible[1]; }

    static void DescribeKind(KindBuilder<LayoutGroup>& a_b);

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnTransformChildrenChanged() override { SetDirty(); }

    // The children taking part in the layout, as last collected.
    const std::vector<RectTransform*>& rectChildren();

protected:
    RectTransform& rectTransform() const;
    void SetDirty();
    template <class T>
    void Change(T& a_field, const T& a_value) {
        if (a_field == a_value) return;
        a_field = a_value;
        SetDirty();
    }

    void SetLayoutInputForAxis(float a_min, float a_preferred, float a_flexible, int a_axis);
    float GetTotalMinSize(int a_axis) const { return m_totalMin[a_axis]; }
    float GetTotalPreferredSize(int a_axis) const { return m_totalPreferred[a_axis]; }
    float GetTotalFlexibleSize(int a_axis) const { return m_totalFlexible[a_axis]; }
    float GetStartOffset(int a_axis, float a_requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int a_axis) const { return AnchorFraction(m_childAlignment, a_axis); }
    // Anchors the child to the parent's upper-left corner and puts it at pos along the axis (from the left or
    // the top), with the given size or its own.
    static void SetChildAlongAxis(RectTransform& a_child, int a_axis, float a_pos, float a_scale = 1);
    static void SetChildAlongAxis(RectTransform& a_child, int a_axis, float a_pos, float a_size,
                                  float a_scale);

private:
    void CollectChildren();

    RectOffset m_padding;
    TextAnchor m_childAlignment = TextAnchor::UpperLeft;
    float m_totalMin[2] = {0, 0};
    float m_totalPreferred[2] = {0, 0};
    float m_totalFlexible[2] = {0, 0};
    std::vector<RectTransform*> m_rectChildren;
    uint64_t m_nChildrenStructure = 0;
};

}  // namespace vesko::engine
