#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/ComponentList.h"

namespace engine {

// What surrounds the scene: the sky gradient drawn behind everything by cameras that clear to "sky",
// soft ambient light (a blend from ground to sky colour by the surface's facing), and distance fog.
struct EnvironmentSettings {
    glm::vec4 skyTop{0.03f, 0.02f, 0.10f, 1.f};
    glm::vec4 skyHorizon{0.20f, 0.10f, 0.32f, 1.f};
    glm::vec4 skyBottom{0.02f, 0.01f, 0.05f, 1.f};
    glm::vec4 ambientSky{0.45f, 0.42f, 0.65f, 1.f};
    glm::vec4 ambientGround{0.18f, 0.12f, 0.22f, 1.f};
    float ambientIntensity = 1.f;
    bool fog = true;
    glm::vec4 fogColor{0.16f, 0.08f, 0.26f, 1.f};
    float fogStart = 25.f;
    float fogEnd = 110.f;
};

// The scene's environment as a component (one per level scene; the last enabled one wins). Template
// fields are those of EnvironmentSettings: "skyTop", "skyHorizon", "skyBottom", "ambientSky",
// "ambientGround", "ambientIntensity", "fog", "fogColor", "fogStart", "fogEnd".
class Environment : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Environment() override;

    EnvironmentSettings settings;

    // The settings in force for the current world: the last enabled Environment's, else the defaults.
    static EnvironmentSettings Current();

private:
    friend class ComponentList<Environment>;
    ListSlot m_listSlot;
};

} // namespace engine
