#pragma once
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// Children in a row or a column with `spacing` between them. With control on an axis the group sets
// the children's sizes (preferred, plus a share of the room left for flexible children or, with force
// expand, for all); without it each child keeps its own size.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    void Fields(FieldVisitor& v) override;
    glm::vec2 Preferred(float width) const override;
    void Arrange(RectTransform& self) override;

    float spacing = 0.f;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_vertical(vertical) {}

private:
    glm::vec2 ChildSize(RectTransform& child, float crossAvailable) const;
    bool m_vertical;
};

} // namespace engine::ui
