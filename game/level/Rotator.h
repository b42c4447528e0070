#pragma once
#include <glm/glm.hpp>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

// Spins scenery by a few degrees about its own axes on every physics step, runs or not.
class Rotator : public engine::Component {
public:
    glm::vec3 m_rotateSpeed{0.f};
    void Fields(engine::FieldVisitor& v) override { v("m_rotateSpeed", m_rotateSpeed); }
    void Start() override;
    void OnDestroy() override;
    void Step() { GetTransform().Rotate(m_rotateSpeed); }
};
