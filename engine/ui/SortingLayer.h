#pragma once
#include <string>
#include <utility>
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

// Layers named for one scope (tests, benchmarks); the names from before come back at its end. The game
// names its own once, with its component registration.
class ScopedSortingLayers {
public:
    explicit ScopedSortingLayers(std::vector<std::string> bottomToTop) : m_previous(SortingLayer::Names()) {
        SortingLayer::SetNames(std::move(bottomToTop));
    }
    ~ScopedSortingLayers() { SortingLayer::SetNames(std::move(m_previous)); }
    ScopedSortingLayers(const ScopedSortingLayers&) = delete;
    ScopedSortingLayers& operator=(const ScopedSortingLayers&) = delete;

private:
    std::vector<std::string> m_previous;
};

} // namespace engine::ui
