#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Camera.h"
#include "engine/render/DynamicVertex.h"
#include "engine/render/Environment.h"
#include "engine/render/Material.h"
#include "engine/render/Overlay.h"

namespace engine {

class Mesh;
class World;

enum class BlendMode : uint8_t { Opaque, Alpha, Additive };

// Per-instance data of an instanced draw: the object's matrix and its material's colours, so renderers
// with their own material copies (a dimmed tile) still share one batch.
struct InstanceData {
    glm::mat4 model{1.f};
    glm::vec4 color{1.f};    // lit: "_Color"; unlit and additive: "_Color" x "_TintColor"
    glm::vec4 emission{0.f}; // "_EmissionColor"
};

// One instanced draw: a mesh range, a shader and a run of instances.
struct DrawBatch {
    const Mesh* mesh = nullptr;
    uint32_t subMesh = 0;
    ShaderKind shader = ShaderKind::Lit;
    BlendMode blend = BlendMode::Opaque;
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
};

// Geometry rebuilt this frame, drawn as plain triangles: soft discs (particles) or soft ribbons (trails).
struct DynamicDraw {
    enum class Shape : uint8_t { Disc, Ribbon };
    Shape shape = Shape::Disc;
    BlendMode blend = BlendMode::Additive;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// Everything one camera draws, in order: clear, sky, opaque batches, blended batches, dynamic geometry.
struct CameraPass {
    glm::mat4 view{1.f};       // OpenGL view space (Z flipped from the engine's)
    glm::mat4 projection{1.f}; // OpenGL clip space
    glm::vec3 position{0.f};
    glm::vec4 pixelRect{0.f}; // x, y, width, height, origin bottom-left
    CameraClear clear = CameraClear::Sky;
    glm::vec4 clearColor{0.f, 0.f, 0.f, 1.f};
    EnvironmentSettings environment;
    glm::vec3 lightDirection{0.3f, -0.8f, 0.5f}; // the way the light travels
    glm::vec3 lightColor{1.f};                   // colour times intensity; black without a light
    uint32_t firstBatch = 0, batchCount = 0;
    uint32_t firstDynamic = 0, dynamicCount = 0;
};

struct RenderStats {
    int cameras = 0;
    int renderers = 0; // live renderers walked
    int visible = 0;   // renderers that passed culling (summed over cameras)
    int batches = 0;   // instanced draws
    int instances = 0;
    int dynamicDraws = 0; // particle and trail draws
    int particles = 0;
    int overlayDraws = 0;
    int DrawCalls() const { return batches + dynamicDraws + overlayDraws + cameras; } // one sky per camera
};

// The frame as the backend draws it, built from the world's live cameras, lights, renderers, particle
// systems and trails: culled against each camera's frustum and layer mask, grouped by mesh, sub-mesh,
// shader and blend into instanced batches.
class RenderList {
public:
    // Rebuilds the list for every enabled camera of the world, in depth order.
    void Build(World& world);
    void Clear();

    std::vector<CameraPass> passes;
    std::vector<DrawBatch> batches;
    std::vector<InstanceData> instances;
    std::vector<DynamicDraw> dynamics;
    std::vector<DynamicVertex> dynamicVertices;
    Overlay overlay;
    glm::ivec2 screenSize{0, 0};
    RenderStats stats;

private:
    void BuildPass(World& world, Camera& camera);

    struct Keyed {
        uint64_t key;
        uint32_t index;
        const Mesh* mesh;
    };
    std::vector<Keyed> m_keys;            // scratch, kept to avoid reallocating every frame
    std::vector<InstanceData> m_unsorted; // scratch
};

} // namespace engine
