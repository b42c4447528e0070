/*
 * Keeps one process-wide list of layer names, never empty, and turns a name into its position in
 * it.
 */
#include "engine/ui/SortingLayer.h"

#include <algorithm>

namespace engine::ui {
namespace {
std::vector<std::string>& List() {
    static std::vector<std::string> names{"Default"};
    return names;
}
} // namespace

void SortingLayer::SetNames(std::vector<std::string> bottomToTop) {
    if (bottomToTop.empty()) bottomToTop.push_back("Default");
    List() = std::move(bottomToTop);
}

const std::vector<std::string>& SortingLayer::Names() {
    return List();
}

int SortingLayer::Index(const std::string& name) {
    const auto& names = List();
    auto it = std::find(names.begin(), names.end(), name);
    // With {"Back", "Front"}, "Front" gives 1; "Back" and an unknown name both give 0.
    return it == names.end() ? 0 : static_cast<int>(it - names.begin());
}

} // namespace engine::ui
