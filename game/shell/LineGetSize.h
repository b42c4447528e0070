#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace TernGameLibs {

// Stretches a line (an underline) to the width of the text beside it, whenever the text changes.
class LineGetSize : public engine::Component {
public:
    engine::ComponentRef<engine::ui::Text> text;
    engine::ComponentRef<engine::ui::RectTransform> LinePoint;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override { m_hooked = false; }

    // The text's preferred width and height; the height no more than its rectangle's.
    glm::vec2 GetSize() const;
    // The line takes the text's width (no wider than the text's rectangle) and keeps its own height.
    void AutoPointPosition();

private:
    // What the text looked like when the line was last fitted; a change re-fits it.
    struct Shape {
        std::string text;
        float fontSize = 0.f;
        bool bold = false;
        glm::vec2 rect{0.f};
        bool operator==(const Shape&) const = default;
    };
    Shape Current() const;
    bool m_hooked = false;
    Shape m_fitted;
};

} // namespace TernGameLibs
