#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class World;
class GameObject;
class Camera;
class ParticleSystem;
} // namespace engine

namespace tt::test {
using engine::Camera;
using engine::GameObject;
using engine::ParticleSystem;
using engine::World;

// A small scene built in code to look at the renderer on its own: a road of rounded tiles
// in road colours with obstacle strips and side decorations over a dark gradient sky with fog, a capsule
// runner with a sphere head leaving a trail, a landing burst, a box and a flag. Tests and benchmarks use
// its road on its own.
class DemoScene {
public:
    struct Built {
        Camera* camera = nullptr;
        GameObject* runner = nullptr;
        ParticleSystem* burst = nullptr;
        std::vector<GameObject*> tiles;
    };

    // The whole scene; the runner moves forward at `speed` units a second.
    static Built Build(World& world, float speed = 10.f);
    // Only `count` tiles with their two obstacle strips, every `spacing` units along Z, cycling through
    // `colours` road materials; returns the tiles.
    static std::vector<GameObject*> BuildRoad(World& world, int count, float spacing = 6.f, int colours = 5);

    // The road palette the demo's tiles cycle through.
    static const std::vector<glm::vec4>& RoadColours();
};

} // namespace tt::test
