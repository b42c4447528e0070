#pragma once
#include <string>
#include <vector>

namespace engine::ui {

// Named drawing layers, bottom to top: everything on a higher layer draws above everything on a lower
// one, whatever their sorting orders. "Default" is the bottom one until the game names its own.
class SortingLayer {
public:
    static void SetNames(std::vector<std::string> bottomToTop);
    static const std::vector<std::string>& Names();
    // The layer's place from the bottom; an unknown name counts as the bottom layer.
    static int Index(const std::string& name);
};

} // namespace engine::ui
