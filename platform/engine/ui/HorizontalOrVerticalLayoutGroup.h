/*
 * Shared arrangement for a row and a column, with the two concrete groups choosing only the
 * direction. The layout passes arrive as four virtual calls, and the ones defined here forward to
 * the base with an axis, 0 for width and 1 for height, and a flag that is true for the column. The
 * flag stays fixed per class while the axis follows the pass, so one pair of protected methods
 * serves both classes. The settings are private to the base, and the derived classes hold no state
 * of their own.
 */
#pragma once

#include "platform/engine/ui/LayoutGroup.h"

namespace vesko::engine {

// Children in a row or a column: each gets at least its minimum, then a share of the preferred sizes as
// space allows, then the surplus by flexible size.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    static void DescribeKind(KindBuilder<HorizontalOrVerticalLayoutGroup>& a_b);

    float spacing() const { return m_fSpacing; }
    // As in the other setters here, the new value goes through Change together with the field and
    // is not assigned directly; a new property should follow the same path.
    void SetSpacing(float a_f) { Change(m_fSpacing, a_f); }
    bool childForceExpandWidth() const { return m_bChildForceExpandWidth; }
    void SetChildForceExpandWidth(bool a_b) { Change(m_bChildForceExpandWidth, a_b); }
    bool childForceExpandHeight() const { return m_bChildForceExpandHeight; }
    void SetChildForceExpandHeight(bool a_b) { Change(m_bChildForceExpandHeight, a_b); }
    bool childControlWidth() const { return m_bChildControlWidth; }
    void SetChildControlWidth(bool a_b) { Change(m_bChildControlWidth, a_b); }
    bool childControlHeight() const { return m_bChildControlHeight; }
    void SetChildControlHeight(bool a_b) { Change(m_bChildControlHeight, a_b); }
    bool childScaleWidth() const { return m_bChildScaleWidth; }
    void SetChildScaleWidth(bool a_b) { Change(m_bChildScaleWidth, a_b); }
    bool childScaleHeight() const { return m_bChildScaleHeight; }
    void SetChildScaleHeight(bool a_b) { Change(m_bChildScaleHeight, a_b); }
    bool reverseArrangement() const { return m_bReverseArrangement; }
    void SetReverseArrangement(bool a_b) { Change(m_bReverseArrangement, a_b); }

protected:
    // The axis runs along the stack when (a_axis == 1) equals a_bIsVertical, and across it
    // otherwise. A column's width pass comes in as (0, true), which is across; its height pass as
    // (1, true), which is along.
    void CalcAlongAxis(int a_axis, bool a_bIsVertical);
    void SetChildrenAlongAxis(int a_axis, bool a_bIsVertical);

private:
    // Answers for one child on one axis through the three reference parameters. The control and
    // expand flags are passed in because each exists once for width and once for height.
    void GetChildSizes(RectTransform& a_child, int a_axis, bool a_bControlSize, bool a_bForceExpand,
                       float& a_min, float& a_preferred, float& a_flexible) const;
    float ChildScale(RectTransform& a_child, int a_axis) const;

    float m_fSpacing = 0;
    // By default both axes are controlled and force-expanded, while child scale is left out.
    bool m_bChildForceExpandWidth = true;
    bool m_bChildForceExpandHeight = true;
    bool m_bChildControlWidth = true;
    bool m_bChildControlHeight = true;
    bool m_bChildScaleWidth = false;
    bool m_bChildScaleHeight = false;
    bool m_bReverseArrangement = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

}  // namespace vesko::engine
