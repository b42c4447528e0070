#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Image.h"
#include "engine/ui/TextStyle.h"

namespace engine::ui {

// Measures and draws text for the UI. The window build uses fonts with shaping and bidirectional
// ordering; tests and headless runs use a fixed-advance stand-in, so layout never needs a font.
class ITextBackend {
public:
    virtual ~ITextBackend() = default;
    // The pixel size of the text set in lines no wider than wrapWidth (no wrapping when 0 or less).
    virtual glm::vec2 Measure(const std::string& utf8, const TextStyle& style, float wrapWidth) = 0;
    // The text as white pixels with coverage in alpha, exactly Measure's size.
    virtual engine::Image Render(const std::string& utf8, const TextStyle& style, float wrapWidth) = 0;
};

} // namespace engine::ui
