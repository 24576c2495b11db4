/*
 * Lays out children in a row or a column with one set of code for both, told apart by the axis and
 * a_bIsVertical. Along the stacking direction sizes add up; across it the largest child decides.
 * CalcAlongAxis stores the minimum, preferred and flexible totals, and SetChildrenAlongAxis reads
 * them back to share out the real size. Both take each child's figures from GetChildSizes and
 * ChildScale, so the totals match what is placed.
 */
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/LayoutRebuilder.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko::engine {

float HorizontalOrVerticalLayoutGroup::ChildScale(RectTransform& a_child, int a_axis) const {
    const bool use = a_axis == 0 ? m_bChildScaleWidth : m_bChildScaleHeight;
    if (!use) return 1;
    const Vec3 s = a_child.localScale();
    return a_axis == 0 ? s.x : s.y;
}

// A child whose size is not controlled counts with its present sizeDelta as both minimum and
// preferred, and with no flexibility. Forced expansion then raises flexibility to at least 1, even
// for such a child: its cell grows while the child keeps its size.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform& a_child, int a_axis, bool a_bControlSize,
                                                    bool a_bForceExpand, float& a_min, float& a_preferred,
                                                    float& a_flexible) const {
    if (!a_bControlSize) {
        a_min = Axis(a_child.sizeDelta(), a_axis);
        a_preferred = a_min;
        a_flexible = 0;
    } else {
        a_min = LayoutUtility::GetMinSize(a_child, a_axis);
        a_preferred = LayoutUtility::GetPreferredSize(a_child, a_axis);
        a_flexible = LayoutUtility::GetFlexibleSize(a_child, a_axis);
    }
    if (a_bForceExpand) a_flexible = std::max(a_flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int a_axis, bool a_bIsVertical) {
    const float combinedPadding = a_axis == 0 ? padding().horizontal() : padding().vertical();
    const bool controlSize = a_axis == 0 ? m_bChildControlWidth : m_bChildControlHeight;
    const bool forceExpand = a_axis == 0 ? m_bChildForceExpandWidth : m_bChildForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True for the width of a column and the height of a row, where children lie side by side with
    // the stacking direction instead of following one another.
    const bool alongOtherAxis = a_bIsVertical ^ (a_axis == 1);
    const auto& children = rectChildren();
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, a_axis, controlSize, forceExpand, min, preferred, flexible);
        const float scale = ChildScale(*child, a_axis);
        if (alongOtherAxis) {
            // Padding is added to each candidate before comparing, as the running total already
            // includes it.
            totalMin = std::max(min * scale + combinedPadding, totalMin);
            totalPreferred = std::max(preferred * scale + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min * scale + m_fSpacing;
            totalPreferred += preferred * scale + m_fSpacing;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && !children.empty()) {
        // The loop added a gap after every child, and the last has none: three children of 50 with
        // spacing 10 total 180 - 10 = 170. With no children there is no gap to take back.
        totalMin -= m_fSpacing;
        totalPreferred -= m_fSpacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, a_axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int a_axis, bool a_bIsVertical) {
    RectTransform& self = rectTransform();
    LayoutRebuilder::EnsureInputs(self, a_axis);  // the totals below come from there
    const float size = Axis(self.size(), a_axis);
    const bool controlSize = a_axis == 0 ? m_bChildControlWidth : m_bChildControlHeight;
    const bool forceExpand = a_axis == 0 ? m_bChildForceExpandWidth : m_bChildForceExpandHeight;
    const float alignment = GetAlignmentOnAxis(a_axis);
    const bool alongOtherAxis = a_bIsVertical ^ (a_axis == 1);
    // The cast to int comes before the subtraction so that an empty list reversed gives -1, equal
    // to endIndex, and the loops do not run.
    const int startIndex = m_bReverseArrangement ? static_cast<int>(rectChildren().size()) - 1 : 0;
    const int endIndex = m_bReverseArrangement ? -1 : static_cast<int>(rectChildren().size());
    const int step = m_bReverseArrangement ? -1 : 1;
    const auto& children = rectChildren();
    if (alongOtherAxis) {
        const float innerSize = size - (a_axis == 0 ? padding().horizontal() : padding().vertical());
        for (int i = startIndex; i != endIndex; i += step) {
            RectTransform& child = *children[i];
            float min, preferred, flexible;
            GetChildSizes(child, a_axis, controlSize, forceExpand, min, preferred, flexible);
            const float scale = ChildScale(child, a_axis);
            // A flexible child may fill the inner size, another stops at its preferred size, and
            // neither goes below its minimum. With size 200, inner size 180, minimum 50 and
            // preferred 120, the result is 180 if flexible and 120 if not.
            const float required = std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
            const float start = GetStartOffset(a_axis, required * scale);
            if (controlSize) {
                SetChildAlongAxis(child, a_axis, start, required, scale);
            } else {
                // The child keeps its own size and is aligned within the cell: a child of 100 in a
                // cell of 180 at alignment 0.5 moves by 40.
                const float offsetInCell = (required - Axis(child.sizeDelta(), a_axis)) * alignment;
                SetChildAlongAxis(child, a_axis, start + offsetInCell, scale);
            }
        }
        return;
    }
    float pos = a_axis == 0 ? padding().left : padding().top;
    float itemFlexibleMultiplier = 0;
    const float surplus = size - GetTotalPreferredSize(a_axis);
    if (surplus > 0) {
        // Spare room goes to one of two uses. If no child is flexible, the whole block is shifted
        // by the alignment; padding is taken off because the preferred total includes it.
        if (GetTotalFlexibleSize(a_axis) == 0) {
            pos = GetStartOffset(a_axis, GetTotalPreferredSize(a_axis) -
                                             (a_axis == 0 ? padding().horizontal() : padding().vertical()));
        } else if (GetTotalFlexibleSize(a_axis) > 0) {
            // Room for one unit of flexibility: a surplus of 60 over a total of 3 gives 20, so a
            // child with flexibility 2 grows by 40.
            itemFlexibleMultiplier = surplus / GetTotalFlexibleSize(a_axis);
        }
    }
    float minMaxLerp = 0;
    // How far between minimum and preferred the children can go: totals of 100 and 200 in a size
    // of 150 give 0.5, so a child ranging from 40 to 80 gets 60. Equal totals are left out to
    // avoid dividing by zero. Below the minimum total the factor stays 0, and the children run
    // past the end.
    if (GetTotalMinSize(a_axis) != GetTotalPreferredSize(a_axis))
        minMaxLerp = Clamp01((size - GetTotalMinSize(a_axis)) /
                             (GetTotalPreferredSize(a_axis) - GetTotalMinSize(a_axis)));
    for (int i = startIndex; i != endIndex; i += step) {
        RectTransform& child = *children[i];
        float min, preferred, flexible;
        GetChildSizes(child, a_axis, controlSize, forceExpand, min, preferred, flexible);
        const float scale = ChildScale(child, a_axis);
        float childSize = Lerp(min, preferred, minMaxLerp);
        childSize += flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, a_axis, pos, childSize, scale);
        } else {
            const float offsetInCell = (childSize - Axis(child.sizeDelta(), a_axis)) * alignment;
            SetChildAlongAxis(child, a_axis, pos + offsetInCell, scale);
        }
        // The next child starts after the scaled size of the cell, even where an uncontrolled
        // child fills only part of it.
        pos += childSize * scale + m_fSpacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    // In a row the widths add up.
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    // In a column the widest child sets the width.
    CalcAlongAxis(0, true);
}

void HorizontalOrVerticalLayoutGroup::DescribeKind(KindBuilder<HorizontalOrVerticalLayoutGroup>& a_b) {
    a_b.Base<LayoutGroup>()
        .Field("spacing", &HorizontalOrVerticalLayoutGroup::m_fSpacing)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::m_bChildForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::m_bChildForceExpandHeight)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::m_bChildControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::m_bChildControlHeight)
        .Field("childScaleWidth", &HorizontalOrVerticalLayoutGroup::m_bChildScaleWidth)
        .Field("childScaleHeight", &HorizontalOrVerticalLayoutGroup::m_bChildScaleHeight)
        .Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::m_bReverseArrangement);
}

}  // namespace vesko::engine
