#pragma once
#include <string>

namespace engine::ui {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// How one label is set: in pixels, since text is measured and drawn at the size it shows.
struct TextStyle {
    std::string family; // first font to try; the fallback chain follows
    int pixelSize = 32;
    bool bold = false;
    int horizontal = 0; // 0 left, 1 centre, 2 right: how the lines sit against each other
    float lineSpacing = 1.f;
    bool operator==(const TextStyle&) const = default;
};

} // namespace engine::ui
