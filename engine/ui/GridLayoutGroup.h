#pragma once
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// Children in cells of one size, row by row from the top-left; as many columns as fit, or a fixed
// number of columns or rows.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    void Fields(FieldVisitor& v) override;
    glm::vec2 Preferred(float width) const override;
    void Arrange(RectTransform& self) override;

    glm::vec2 cellSize{100.f, 100.f};
    glm::vec2 spacing{0.f};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    // Columns used for n children in a rectangle of this inner width.
    int Columns(int n, float innerWidth) const;
};

} // namespace engine::ui
