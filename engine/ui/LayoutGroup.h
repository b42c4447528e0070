#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/TextStyle.h"

namespace engine::ui {

class RectTransform;

// Places its active children (those not ignoring layout) inside its rectangle less the padding
// (left, right, top, bottom). Children are anchored at the top-left corner and sized by the group.
class LayoutGroup : public Component {
public:
    void Fields(FieldVisitor& v) override;

    glm::vec4 padding{0.f};
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // The size the group needs for its children, in its own units; `width` is the width it will get.
    virtual glm::vec2 Preferred(float width) const = 0;
    virtual void Arrange(RectTransform& self) = 0;

    std::vector<RectTransform*> LayoutChildren() const;

protected:
    // Puts a child's rectangle at (x, y) from the group's top-left corner, y downward.
    static void Place(RectTransform& self, RectTransform& child, glm::vec2 topLeft, glm::vec2 size);
};

} // namespace engine::ui
