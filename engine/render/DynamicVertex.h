#pragma once
#include <glm/glm.hpp>

namespace engine {

// A vertex of geometry rebuilt every frame (particles, trails): world position, uv across the sprite or
// ribbon (the shader shapes soft discs and soft-edged ribbons from it) and a straight-alpha colour.
struct DynamicVertex {
    glm::vec3 position{0.f};
    glm::vec2 uv{0.f};
    glm::vec4 color{1.f};
};

// What dynamic geometry needs to know about the camera it faces.
struct BillboardView {
    glm::vec3 position{0.f};
    glm::vec3 right{1.f, 0.f, 0.f};
    glm::vec3 up{0.f, 1.f, 0.f};
    glm::vec3 forward{0.f, 0.f, 1.f};
    float tanHalfFov = 0.577f; // for sizes given as a fraction of the view height
    double time = 0;           // game time of the frame
};

} // namespace engine
