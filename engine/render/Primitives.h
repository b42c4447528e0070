#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// The procedural meshes everything in the game is built from. Sizes are those of a unit object, centred
// on the origin unless noted, so a transform's scale gives the size in world units:
//   box         1 x 1 x 1
//   roundedBox  a box with rounded edges; params [radius = 0.12, segments = 3, sizeX = 1, sizeY = 1,
//               sizeZ = 1]. Give the size here rather than by scaling, so the edges stay round: a scale
//               stretches the rounding with the box
//   sphere      diameter 1; params [segments = 24]
//   capsule     diameter 1, height 2 along Y; params [segments = 24]
//   cylinder    diameter 1, height 2 along Y, capped; params [segments = 24]
//   plane       1 x 1 in XZ facing up; params [subdivisions = 1]
//   flag        a waving cloth in XY from its left edge at x 0 (where the pole goes), centred on y;
//               params [width = 1, height = 0.6, wave = 0.08], two-sided
class Primitives {
public:
    static std::shared_ptr<Mesh> Box();
    static std::shared_ptr<Mesh> RoundedBox(float radius = 0.12f, int segments = 3,
                                            glm::vec3 size = glm::vec3(1.f));
    static std::shared_ptr<Mesh> Sphere(int segments = 24);
    static std::shared_ptr<Mesh> Capsule(int segments = 24);
    static std::shared_ptr<Mesh> Cylinder(int segments = 24);
    static std::shared_ptr<Mesh> Plane(int subdivisions = 1);
    static std::shared_ptr<Mesh> Flag(float width = 1.f, float height = 0.6f, float wave = 0.08f);
    // A camera-facing quad for particles: corners at +-0.5 in XY.
    static std::shared_ptr<Mesh> Quad();

    // By name with optional parameters (missing ones take their defaults); null for an unknown name.
    static std::shared_ptr<Mesh> Build(std::string_view name, const std::vector<float>& params);
    static bool IsKnown(std::string_view name);
};

} // namespace engine
