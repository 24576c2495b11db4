/*
 * Sizes and places children in equal cells, working the column and row counts out anew in each
 * pass from the constraint, the child count or the rectangle. The input methods report how much
 * room the grid asks for; SetCellsAlongAxis then gives the children their sizes on axis 0 and
 * their positions on axis 1. A flexible grid's rows depend on its width, so the width has to be
 * settled before the vertical input is calculated.
 */
#include "platform/engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/engine/Registry.h"
#include "platform/engine/ui/LayoutRebuilder.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko::engine {

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(rectChildren().size());
    int minColumns = 0, preferredColumns = 0;
    if (m_constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = m_nConstraintCount;
    } else if (m_constraint == Constraint::FixedRowCount) {
        // Seven children in 3 rows need ceil(2.333 - 0.001) = 3 columns. The small subtraction
        // keeps a rounding error in an exact division from adding a column.
        minColumns = preferredColumns =
            static_cast<int>(std::ceil(count / static_cast<float>(m_nConstraintCount) - 0.001f));
    } else {
        // A flexible grid can shrink to one column but prefers a shape near a square: 10 children
        // give ceil(3.16) = 4 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float pad = static_cast<float>(padding().horizontal());
    // Each column is counted with a gap and the last gap is taken off: 3 columns of 100 with
    // spacing 10 ask for 330 - 10 = 320 plus padding.
    SetLayoutInputForAxis(pad + (m_cellSize.x + m_spacing.x) * minColumns - m_spacing.x,
                          pad + (m_cellSize.x + m_spacing.x) * preferredColumns - m_spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int count = static_cast<int>(rectChildren().size());
    int minRows = 0;
    if (m_constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(m_nConstraintCount) - 0.001f));
    } else if (m_constraint == Constraint::FixedRowCount) {
        minRows = m_nConstraintCount;
    } else {
        const float width = rectTransform().size().x;
        // One spacing is added to the width because the last cell needs no gap after it: 320 wide
        // with cells of 100 and spacing 10 gives 330 / 110 = 3 columns. The small addition keeps
        // an exact fit from rounding down, and the minimum of 1 keeps the division below valid.
        const int cellCountX =
            std::max(1, static_cast<int>(std::floor((width - padding().horizontal() + m_spacing.x + 0.001f) /
                                                    (m_cellSize.x + m_spacing.x))));
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
    }
    const float minSpace = padding().vertical() + (m_cellSize.y + m_spacing.y) * minRows - m_spacing.y;
    // Minimum and preferred are the same, so the grid does not offer to give up height.
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int a_axis) {
    const auto& children = rectChildren();
    const int count = static_cast<int>(children.size());
    if (a_axis == 0) {
        // Sizes only; positions need both sizes and are set with the heights.
        for (RectTransform* c : children) {
            SetChildAlongAxis(*c, 0, 0, m_cellSize.x, 1);
            SetChildAlongAxis(*c, 1, 0, m_cellSize.y, 1);
        }
        return;
    }
    const Vec2 size = rectTransform().size();
    int cellCountX = 1, cellCountY = 1;
    if (m_constraint == Constraint::FixedColumnCount) {
        cellCountX = m_nConstraintCount;
        // Rounds up in integers: 7 children in 3 columns make 2 full rows and 1 more for the
        // remainder.
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (m_constraint == Constraint::FixedRowCount) {
        cellCountY = m_nConstraintCount;
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        // A cell plus spacing of zero or less would make the division meaningless, so the line
        // takes any number of cells; the clamps below bring the count down to the children there
        // are.
        cellCountX = m_cellSize.x + m_spacing.x <= 0
                         ? INT_MAX
                         : std::max(1, static_cast<int>(std::floor(
                                           (size.x - padding().horizontal() + m_spacing.x + 0.001f) /
                                           (m_cellSize.x + m_spacing.x))));
        cellCountY =
            m_cellSize.y + m_spacing.y <= 0
                ? INT_MAX
                : std::max(
                      1, static_cast<int>(std::floor((size.y - padding().vertical() + m_spacing.y + 0.001f) /
                                                     (m_cellSize.y + m_spacing.y))));
    }
    // The corner's value holds both directions: odd means right, 2 or more means lower. LowerLeft,
    // 2, gives cornerX 0 and cornerY 1.
    const int cornerX = static_cast<int>(m_startCorner) % 2;
    const int cornerY = static_cast<int>(m_startCorner) / 2;
    int cellsPerMainAxis, actualX, actualY;
    const int countOrOne = std::max(1, count);
    if (m_startAxis == StartAxis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // Only the cells in use count towards the block that gets aligned: with room for 5 columns
        // but 3 children, the block is 3 wide and 1 high.
        actualX = std::clamp(cellCountX, 1, countOrOne);
        actualY = std::clamp(
            cellCountY, 1,
            std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis)))));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, countOrOne);
        actualX = std::clamp(
            cellCountX, 1,
            std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(cellsPerMainAxis)))));
    }
    // Size of the occupied block without padding, from which the start offsets are taken.
    const Vec2 required{actualX * m_cellSize.x + (actualX - 1) * m_spacing.x,
                        actualY * m_cellSize.y + (actualY - 1) * m_spacing.y};
    const Vec2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        int x, y;
        if (m_startAxis == StartAxis::Horizontal) {
            // With 3 cells to a row, child 4 lands at x 1, y 1.
            x = i % cellsPerMainAxis;
            y = i / cellsPerMainAxis;
        } else {
            x = i / cellsPerMainAxis;
            y = i % cellsPerMainAxis;
        }
        // Starting from the right or the bottom mirrors the index within the cells in use, so in a
        // grid of 2 rows a child in row 1 moves to row 0.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        SetChildAlongAxis(*children[i], 0, start.x + (m_cellSize.x + m_spacing.x) * x, m_cellSize.x, 1);
        SetChildAlongAxis(*children[i], 1, start.y + (m_cellSize.y + m_spacing.y) * y, m_cellSize.y, 1);
    }
}

void GridLayoutGroup::DescribeKind(KindBuilder<GridLayoutGroup>& a_b) {
    a_b.Base<LayoutGroup>()
        .Field("cellSize", &GridLayoutGroup::m_cellSize)
        .Field("spacing", &GridLayoutGroup::m_spacing)
        .Field("startCorner", &GridLayoutGroup::m_startCorner)
        .Field("startAxis", &GridLayoutGroup::m_startAxis)
        .Field("constraint", &GridLayoutGroup::m_constraint)
        .Field("constraintCount", &GridLayoutGroup::m_nConstraintCount);
}

}  // namespace vesko::engine
