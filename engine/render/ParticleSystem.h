#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/device/Random.h"
#include "engine/render/ComponentList.h"
#include "engine/render/DynamicVertex.h"

namespace engine {

template <class T> class ComponentList;
class Material;

enum class ParticleShape { Point, Cone, Sphere, Hemisphere, Box };
enum class ParticleBlend { Additive, Alpha };

// CPU particles drawn as soft round camera-facing sprites. Template fields (ranges are [min, max]):
//   "duration" (1)  "looping" (true)  "playOnAwake" (true)  "startDelay" (0)
//   "startLifetime" [0.6, 1]  "startSpeed" [2, 4]  "startSize" [0.15, 0.3]
//   "startColor" and optionally "startColor2" (each particle picks between the two)
//   "colorOverLifetime" colour keys spaced evenly over a particle's life, multiplied in ([] for none)
//   "sizeOverLifetime" size factors spaced evenly over the life ([] for none)
//   "gravity" multiples of 9.81 down (0)   "drag" speed lost per second, a fraction (0)
//   "rateOverTime" particles per second while emitting (10)
//   "bursts" flat pairs of time and count in time order: [0, 30, 0.5, 10] is 30 at once, 10 at 0.5 s
//   "shape" "point" | "cone" | "sphere" | "hemisphere" | "box"   "shapeAngle" cone half-angle (25)
//   "shapeRadius" (0.2)   "shapeBox" box size ([1, 1, 1]); cones and boxes emit along the object's up
//   "simulationSpace" "local" (particles move with the object) | "world"
//   "maxParticles" (500)  "blend" "additive" | "alpha"  "material" optional, its "_TintColor" tints all
//   "minParticleSize", "maxParticleSize" limits as fractions of the view height (0, 1)   "seed" (0: any)
//   "useSorting" (false) with "sortingLayerName" ("Default") and "sortingOrder" (0): where a system shown
//   in the interface draws among the canvases; without it, it draws where its object sits in the tree
class ParticleSystem : public Component {
public:
    struct Particle {
        glm::vec3 position{0.f};
        glm::vec3 velocity{0.f};
        glm::vec4 color{1.f};
        float size = 1.f;
        float age = 0.f;
        float lifetime = 1.f;
    };

    ParticleSystem();
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~ParticleSystem() override;
    void Update() override;

    // Starts (or restarts the clock of) the system and, by default, those on child objects.
    void Play(bool withChildren = true);
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    void Emit(int count);
    // Emitting, waiting to, or still showing particles (children included by default).
    bool IsAlive(bool withChildren = true) const;
    bool IsPlaying() const { return m_playing; }
    bool IsEmitting() const { return m_playing && m_emitting; }
    int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    float Time() const { return m_time; }
    // Advances by dt seconds (what Update does with the frame's game delta).
    void Simulate(float dt);

    const std::vector<Particle>& Particles() const { return m_particles; }
    // Appends the sprites facing the view as triangles in world space; returns the vertex count.
    size_t AppendVertices(const BillboardView& view, std::vector<DynamicVertex>& out) const;

    float duration = 1.f;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0.f;
    glm::vec2 startLifetime{0.6f, 1.f};
    glm::vec2 startSpeed{2.f, 4.f};
    glm::vec2 startSize{0.15f, 0.3f};
    glm::vec4 startColor{1.f};
    glm::vec4 startColor2{-1.f}; // negative alpha: the same as startColor
    std::vector<glm::vec4> colorOverLifetime;
    std::vector<float> sizeOverLifetime;
    float gravity = 0.f;
    float drag = 0.f;
    float rateOverTime = 10.f;
    std::vector<float> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.f;
    float shapeRadius = 0.2f;
    glm::vec3 shapeBox{1.f};
    bool worldSpace = false;
    int maxParticles = 500;
    ParticleBlend blend = ParticleBlend::Additive;
    float minParticleSize = 0.f;
    float maxParticleSize = 1.f;
    int seed = 0;
    bool useSorting = false;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    void SetSorting(std::string layerName, int order) {
        sortingLayerName = std::move(layerName);
        sortingOrder = order;
        useSorting = true;
    }

    void SetMaterial(std::shared_ptr<Material> material) { m_material = std::move(material); }
    Material* GetMaterial();

private:
    friend class ComponentList<ParticleSystem>;
    template <class F> void ForTree(bool withChildren, F&& f) const;
    void EmitOne();
    void Resolve();

    std::string m_shapeName = "cone";
    std::string m_spaceName = "local";
    std::string m_blendName = "additive";
    std::string m_materialName;
    std::shared_ptr<Material> m_material;
    bool m_resolved = false;

    std::vector<Particle> m_particles;
    Random m_random;
    bool m_playing = false;
    bool m_emitting = false;
    float m_time = 0.f;
    float m_delayLeft = 0.f;
    float m_emitCarry = 0.f;
    size_t m_nextBurst = 0;
    ListSlot m_listSlot;
};

} // namespace engine
