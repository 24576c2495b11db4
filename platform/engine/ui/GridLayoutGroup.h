#pragma once

#include "platform/engine/ui/LayoutGroup.h"

namespace vesko::engine {

// Children in cells of one size, filled row by row (or column by column) from a corner; the number of columns
// follows from the width unless a fixed column or row count is asked for.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class StartAxis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Vec2 cellSize() const { return m_cellSize; }
    void SetCellSize(Vec2 a_v) { Change(m_cellSize, a_v); }
    Vec2 spacing() const { return m_spacing; }
    void SetSpacing(Vec2 a_v) { Change(m_spacing, a_v); }
    Corner startCorner() const { return m_startCorner; }
    void SetStartCorner(Corner a_c) { Change(m_startCorner, a_c); }
    StartAxis startAxis() const { return m_startAxis; }
    void SetStartAxis(StartAxis a_a) { Change(m_startAxis, a_a); }
    Constraint constraint() const { return m_constraint; }
    void SetConstraint(Constraint a_c) { Change(m_constraint, a_c); }
    int constraintCount() const { return m_nConstraintCount; }
    void SetConstraintCount(int a_n) { Change(m_nConstraintCount, a_n < 1 ? 1 : a_n); }

    static void DescribeKind(KindBuilder<GridLayoutGroup>& a_b);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

private:
    void SetCellsAlongAxis(int a_axis);

    Vec2 m_cellSize{100, 100};
    Vec2 m_spacing{0, 0};
    Corner m_startCorner = Corner::UpperLeft;
    StartAxis m_startAxis = StartAxis::Horizontal;
    Constraint m_constraint = Constraint::Flexible;
    int m_nConstraintCount = 2;
};

}  // namespace vesko::engine
