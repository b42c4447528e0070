#pragma once
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/UiRect.h"

namespace engine {
class World;
class GameObject;
} // namespace engine

namespace engine::ui {

class Canvas;
class Graphic;
class RectTransform;

// Walks canvases: resolves every rectangle (size fitting and layout groups included) and lists the
// graphics in drawing order with what the groups and masks above them say.
class CanvasWalker {
public:
    struct Drawable {
        Graphic* graphic = nullptr;
        RectTransform* rect = nullptr;
        float alpha = 1.f;
        bool hittable = true; // raycast target under groups that block the pointer
        std::optional<UiRect> clip;
        int sortLayer = 0; // the sorting layer's index and the order it draws at
        int sortOrder = 0;
    };

    // Every root canvas of the world, on the current screen size.
    static void LayoutAll(World& world);
    static void Layout(Canvas& root);
    // Resolves one subtree against its parent's last resolve (after a change made between passes).
    static void Relayout(RectTransform& rt);
    static void Collect(Canvas& root, std::vector<Drawable>& out);
    // Every root canvas's graphics in drawing order: by sorting layer, then order, then canvas and tree
    // order.
    static void CollectAll(World& world, std::vector<Drawable>& out);
    // The top-most hittable graphic under a screen point, over all root canvases.
    static Graphic* Raycast(World& world, glm::vec2 screen);
    static std::vector<Graphic*> RaycastAll(World& world, glm::vec2 screen);
};

} // namespace engine::ui
