/*
 * Turns the ratio of screen to reference size into one scale factor.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/device/Screen.h"

namespace engine::ui {

void CanvasScaler::Fields(FieldVisitor& v) {
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
}

float CanvasScaler::ScaleFactor() const {
    return ScaleFor(glm::vec2(Screen::Width(), Screen::Height()), referenceResolution, matchWidthOrHeight);
}

float CanvasScaler::ScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    // The logarithms need positive ratios.
    if (reference.x <= 0.f || reference.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) return 1.f;
    const float m = std::clamp(match, 0.f, 1.f);
    const float w = std::log2(screen.x / reference.x);
    const float h = std::log2(screen.y / reference.y);
    // With twice the width, half the height and match 0.5, the logs 1 and -1 blend to 0, giving
    // scale 1; averaging the ratios would give 1.25.
    return std::exp2(w + (h - w) * m);
}

} // namespace engine::ui
