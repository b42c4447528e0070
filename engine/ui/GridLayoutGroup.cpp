/*
 * Computes a grid's preferred size and places its children in equal cells, filling each row before
 * the next. Preferred and Arrange both take the column count from Columns, so measured and placed
 * grids agree when given the same width. Padding holds left, right, top and bottom in x, y, z and
 * w.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void GridLayoutGroup::Fields(FieldVisitor& v) {
    LayoutGroup::Fields(v);
    v("cellSize", cellSize);
    v("spacing", spacing);
    std::string c = constraint == Constraint::FixedColumnCount ? "FixedColumnCount"
                    : constraint == Constraint::FixedRowCount  ? "FixedRowCount"
                                                               : "Flexible";
    v("constraint", c);
    if (v.GetMode() == FieldVisitor::Mode::Read)
        constraint = c == "FixedColumnCount" ? Constraint::FixedColumnCount
                     : c == "FixedRowCount"  ? Constraint::FixedRowCount
                                             : Constraint::Flexible;
    v("constraintCount", constraintCount);
}

int GridLayoutGroup::Columns(int n, float innerWidth) const {
    if (n <= 0) return 1;
    // A count of zero or less acts as 1, which also keeps the division below valid.
    const int count = std::max(1, constraintCount);
    switch (constraint) {
    case Constraint::FixedColumnCount:
        return count;
    case Constraint::FixedRowCount:
        // Rounds up: 7 children in 3 rows need 3 columns.
        return std::max(1, (n + count - 1) / count);
    default:
        // With no width known, aims for a near-square grid: 7 children give 3 columns.
        if (innerWidth <= 0.f)
            return std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
        // Adding one spacing to the width accounts for the last column having no gap after it.
        // Width 320 with cells of 100 and spacing 10 gives 330 / 110 = 3 columns.
        return std::max(1, static_cast<int>(std::floor((innerWidth + spacing.x) / (cellSize.x + spacing.x))));
    }
}

glm::vec2 GridLayoutGroup::Preferred(float width) const {
    const int n = static_cast<int>(LayoutChildren().size());
    const int cols = Columns(n, width > 0.f ? width - padding.x - padding.y : 0.f);
    // Columns left empty take no room: 2 children in a 5-column grid measure two cells wide.
    const int usedCols = std::min(cols, std::max(n, 1));
    const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
    glm::vec2 s(usedCols * cellSize.x + std::max(0, usedCols - 1) * spacing.x,
                rows * cellSize.y + std::max(0, rows - 1) * spacing.y);
    return s + glm::vec2(padding.x + padding.y, padding.z + padding.w);
}

void GridLayoutGroup::Arrange(RectTransform& self) {
    const auto children = LayoutChildren();
    const int n = static_cast<int>(children.size());
    if (n == 0) return;
    const glm::vec2 inner = self.Rect().size - glm::vec2(padding.x + padding.y, padding.z + padding.w);
    const int cols = Columns(n, inner.x);
    const int rows = (n + cols - 1) / cols;
    const int usedCols = std::min(cols, n);
    const glm::vec2 block(usedCols * cellSize.x + (usedCols - 1) * spacing.x,
                          rows * cellSize.y + (rows - 1) * spacing.y);
    const int a = static_cast<int>(childAlignment);
    // Alignment counts row by row through a 3 by 3 set, so index 5 gives 1 along x and 0.5 along
    // y. A block larger than the inner area starts at the padding instead of moving off the
    // top-left.
    const glm::vec2 start(padding.x + std::max(0.f, inner.x - block.x) * (a % 3) * 0.5f,
                          padding.z + std::max(0.f, inner.y - block.y) * (a / 3) * 0.5f);
    for (int i = 0; i < n; ++i) {
        const int col = i % cols, row = i / cols;
        const glm::vec2 topLeft =
            start + glm::vec2(col * (cellSize.x + spacing.x), row * (cellSize.y + spacing.y));
        Place(self, *children[static_cast<size_t>(i)], topLeft, cellSize);
    }
}

} // namespace engine::ui
