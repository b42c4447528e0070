#pragma once
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Image.h"

namespace engine::ui {

// Named images for UI sprites: registered once (made in code or read by a loader), drawn by name.
// The border (left, bottom, right, top, in pixels) is what nine-slice drawing keeps unstretched.
class SpriteLibrary {
public:
    struct Sprite {
        engine::Image image;
        glm::vec4 border{0.f};
        uint64_t version = 0; // bumps when re-registered, so drawn textures refresh
    };

    static void Register(const std::string& name, engine::Image image, glm::vec4 border = glm::vec4(0.f));
    static const Sprite* Find(const std::string& name);
    static void Clear();
};

} // namespace engine::ui
