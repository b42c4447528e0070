#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class World;
}

namespace engine::ui {

// A root of UI drawn over the scene. Root canvases are drawn by sorting layer, then ascending sorting
// order (equal ones in the order they were enabled), and hit-tested in the reverse order. A canvas below
// another one is part of its parent's drawing, unless it overrides sorting: then its graphics draw at its
// own layer and order (still under the groups and masks above it).
class Canvas : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;

    int GetSortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int order) { sortingOrder = order; }
    // Pixels per canvas unit: the scaler's factor, else 1.
    float ScaleFactor() const;
    bool IsRoot() const;

    // The enabled root canvases of a world, in drawing order.
    static std::vector<Canvas*> Roots(const World& world);

    // Layer first, then order: the key its graphics draw by.
    int SortingLayerIndex() const;

    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    bool overrideSorting = false;

private:
    uint64_t m_enableSerial = 0;
};

} // namespace engine::ui
