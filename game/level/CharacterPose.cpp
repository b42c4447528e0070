/*
 * Turns the animator's current state into joint angles and a hip height once a frame, using sines
 * and short ramps instead of keyframes. LateUpdate starts from a neutral pose, lets one state
 * branch change it, then writes the result to whichever body parts are assigned. Start must have
 * stored the resting hip height first, since the hip offsets are added to it.
 */
#include "game/level/CharacterPose.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "game/level/AnimationName.h"

void CharacterPose::Fields(engine::FieldVisitor& v) {
    v("m_animator", m_animator);
    v("m_hips", m_hips);
    v("m_torso", m_torso);
    v("m_head", m_head);
    v("m_legL", m_legL);
    v("m_legR", m_legR);
    v("m_armL", m_armL);
    v("m_armR", m_armR);
}

void CharacterPose::Start() {
    // Taken once, before LateUpdate begins to overwrite this height; reading it back every frame
    // would let the offsets pile up.
    if (m_hips) m_baseHipsY = m_hips->GetTransform().GetLocalPosition().y;
}

namespace {
void Set(engine::ObjectRef& r, float pitch, float yaw = 0, float roll = 0) {
    if (r) r->GetTransform().SetLocalEulerAngles({pitch, yaw, roll});
}
} // namespace

void CharacterPose::LateUpdate() {
    engine::Animator* anim = m_animator.Get();
    if (!anim) return;
    const std::string& state = anim->CurrentState();
    const float t = anim->TimeInState();
    const float dt = static_cast<float>(GetWorld().Time().deltaTime);
    const float speed = anim->GetFloat(AnimationName::RunSpeed);

    float hipsY = m_baseHipsY, torso = 0, head = 0, legL = 0, legR = 0, armL = 0, armR = 0, roll = 0;
    if (state == AnimationName::Run || state == AnimationName::LandRun) {
        // The phase is accumulated rather than computed from t, so a change of speed alters the
        // pace without a jump in the stride. At speed 1 a full cycle takes 2 pi / 11, about 0.57
        // s; a zero or negative speed freezes it.
        m_phase += dt * 11.f * (speed > 0 ? speed : 0.f);
        const float s = std::sin(m_phase);
        legL = 45.f * s;
        legR = -45.f * s;
        armL = -40.f * s;
        armR = 40.f * s;
        torso = 12.f;
        hipsY += 0.06f * std::abs(std::cos(m_phase));
    } else if (state == AnimationName::ReadyRun) {
        const float k = std::min(1.f, t / 0.2f);
        hipsY -= 0.12f * k;
        torso = 18.f * k;
        legL = legR = -20.f * k;
        armL = armR = -25.f * k;
    } else if (state == AnimationName::JumpStart) {
        const float k = std::min(1.f, t / 0.12f);
        hipsY -= 0.1f * (1.f - k);
        legL = 30.f * k;
        legR = -35.f * k;
        armL = armR = -150.f * k;
        torso = 10.f;
    } else if (state == AnimationName::JumpAir) {
        legL = 55.f;
        legR = -30.f;
        armL = armR = -150.f + 10.f * std::sin(t * 10.f);
        torso = 6.f;
    } else if (state == AnimationName::JumpLand) {
        // Half a sine wave: 0 at touchdown, 1 at 0.11 s and about 0 again from 0.22 s on, so the
        // hips sink by 0.14 and come back up within the state.
        const float k = std::sin(std::min(1.f, t / 0.22f) * 3.14159f);
        hipsY -= 0.14f * k;
        legL = legR = -25.f * k;
        armL = armR = 35.f * k;
        torso = 20.f * k;
    } else if (state == AnimationName::Die) {
        const float k = std::min(1.f, t / 0.35f);
        torso = -70.f * k;
        head = -20.f * k;
        armL = armR = -170.f * k;
        legL = 20.f * k;
        legR = -10.f * k;
        roll = 15.f * k;
        hipsY -= 0.35f * k;
    } else { // Idle
        const float b = std::sin(GetWorld().Time().time * 2.2f);
        hipsY += 0.015f * b;
        armL = 4.f * b;
        armR = -4.f * b;
        head = 3.f * b;
    }
    if (m_hips) {
        glm::vec3 p = m_hips->GetTransform().GetLocalPosition();
        m_hips->GetTransform().SetLocalPosition({p.x, hipsY, p.z});
        m_hips->GetTransform().SetLocalEulerAngles({0, 0, roll});
    }
    Set(m_torso, torso);
    Set(m_head, head);
    Set(m_legL, legL);
    Set(m_legR, legR);
    Set(m_armL, armL, 0, -6.f);
    Set(m_armR, armR, 0, 6.f);
}
