#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/ComponentList.h"

namespace engine {

// A directional light shining along its object's forward axis. Template fields: "color" (warm white),
// "intensity" (1). The first enabled light of the world lights the scene; ambient light and fog are the
// Environment's.
class Light : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;

    glm::vec4 color{1.f, 0.96f, 0.9f, 1.f};
    float intensity = 1.f;

    glm::vec3 Direction() const;
    // The first enabled light of the current world, or null.
    static Light* Main();

private:
    friend class ComponentList<Light>;
    ListSlot m_listSlot;
};

} // namespace engine
