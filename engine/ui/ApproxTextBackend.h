#pragma once
#include "engine/ui/ITextBackend.h"

namespace engine::ui {

// Text without fonts: every code point advances half the pixel size, lines are 1.25 sizes tall and wrap
// at spaces (or anywhere in a word longer than a line). Draws solid boxes.
class ApproxTextBackend : public ITextBackend {
public:
    glm::vec2 Measure(const std::string& utf8, const TextStyle& style, float wrapWidth) override;
    engine::Image Render(const std::string& utf8, const TextStyle& style, float wrapWidth) override;
};

} // namespace engine::ui
