#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Image.h"

namespace engine::ui {

// Named images for UI sprites: registered once (made in code or read by a loader), drawn by name. Kept
// for the process: a sprite is the same image in every world, and drawing them again for each would cost.
// The border (left, bottom, right, top, in pixels) is what nine-slice drawing keeps unstretched.
class SpriteLibrary {
public:
    struct Sprite {
        engine::Image image;
        glm::vec4 border{0.f};
        uint64_t version = 0; // bumps when re-registered, so drawn textures refresh
    };

    static void Register(const std::string& name, engine::Image image, glm::vec4 border = glm::vec4(0.f));
    // A sprite drawn by `draw` on its first Find: a run that never shows it (the simulator, a headless
    // check) never pays for drawing it. Nothing happens when the name is already known.
    static void RegisterLazy(const std::string& name, std::function<engine::Image()> draw,
                             glm::vec4 border = glm::vec4(0.f));
    // Whether the name is known, drawn or not, without drawing it.
    static bool Has(const std::string& name);
    static const Sprite* Find(const std::string& name);
};

} // namespace engine::ui
