#pragma once
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

#include "engine/anim/Animator.h"

// Poses the character's primitive body from its animation controller's state: idle sway, the ready
// crouch, the run cycle, take-off, tuck in the air, landing, and the fall when it dies.
class CharacterPose : public engine::Component {
public:
    engine::ComponentRef<engine::Animator> m_animator;
    engine::ObjectRef m_hips, m_torso, m_head, m_legL, m_legR, m_armL, m_armR;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

private:
    float m_phase = 0;
    float m_baseHipsY = 0;
};
