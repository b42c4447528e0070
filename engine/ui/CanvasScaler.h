#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

// Scales a root canvas with the screen: a canvas laid out for referenceResolution fits any screen,
// matching its width (match 0), its height (match 1) or a blend on a logarithmic scale.
class CanvasScaler : public Component {
public:
    void Fields(FieldVisitor& v) override;

    glm::vec2 referenceResolution{1080.f, 1920.f};
    float matchWidthOrHeight = 0.f;

    // Pixels per canvas unit on the current screen.
    float ScaleFactor() const;
    static float ScaleFor(glm::vec2 screen, glm::vec2 reference, float match);
};

} // namespace engine::ui
