/*
 * Flies an object to a target and then returns it to its pool or deactivates it. StartMove fixes
 * the end point once, so a target that moves later is not followed. Update then steers, moves and
 * adjusts speed each frame until the rest of the way is shorter than one frame's travel. Finish
 * ends the flight and fires destroyEvent; isStart links the three and must be true for Update or
 * Finish to act.
 */
#include "game/level/TrackMover.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

namespace {

float AngleBetween(const glm::vec3& a, const glm::vec3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la <= 0.f || lb <= 0.f) return 0.f;
    // Rounding can push the dot product just past 1, where acos gives NaN; the clamp prevents
    // that.
    return glm::degrees(std::acos(std::clamp(glm::dot(a / la, b / lb), -1.f, 1.f)));
}

// The shortest turn taking `from` onto `to` (both normalised).
glm::quat TurnBetween(const glm::vec3& from, const glm::vec3& to, const glm::vec3& fallbackAxis) {
    // Near 1 or -1 the cross product almost vanishes and cannot be normalised into an axis, so
    // both ends are handled apart: no turn, or a half turn about fallbackAxis.
    float d = glm::dot(from, to);
    if (d > 0.99999f) return glm::quat(1.f, 0.f, 0.f, 0.f);
    if (d < -0.99999f) return glm::angleAxis(glm::pi<float>(), fallbackAxis);
    glm::vec3 axis = glm::normalize(glm::cross(from, to));
    return glm::angleAxis(std::acos(std::clamp(d, -1.f, 1.f)), axis);
}

} // namespace

void TrackMover::Fields(engine::FieldVisitor& v) {
    v("startTransform", startTransform);
    v("moveVelocity", moveVelocity);
    v("maxVelocity", maxVelocity);
    v("minVelocity", minVelocity);
    v("acceleration", acceleration);
    v("rotateVelocity", rotateVelocity);
    v("maxSize", maxSize);
    v("screenDelta", screenDelta);
}

engine::Transform& TrackMover::Mover() const {
    return startTransform ? startTransform->GetTransform() : GetTransform();
}

// Runs once, from Start or from a StartMove that comes earlier. A second read after Finish has
// zeroed the trail's time would store 0 as trailTime.
void TrackMover::TakeRenderers() {
    if (m_tookRenderers) return;
    m_tookRenderers = true;
    renderer = GetGameObject()->GetComponent<engine::ParticleSystem>();
    engine::Transform* child = GetTransform().GetChild(0);
    trail = child ? child->GetGameObject()->GetComponent<engine::TrailRenderer>() : nullptr;
    if (trail) trailTime = trail->time;
}

void TrackMover::Start() {
    TakeRenderers();
}

void TrackMover::StartMove(engine::Transform* tf, EndType eType) {
    TakeRenderers();
    endTF = tf;
    endType = eType;
    currentVelocity = moveVelocity;
    // Set before the target is examined, because Finish does nothing while isStart is false.
    isStart = true;
    if (eType == EndType::Scene_TF) {
        endPos = glm::vec3(0.f);
    } else {
        if (!tf) {
            engine::Log::Warn("[TrackMover] no target for the flight, finishing at once");
            Finish();
            return;
        }
        if (trail && IsActiveAndEnabled()) {
            StopRoutine(m_trailRoutine);
            m_trailRoutine = StartRoutine(RestoreTrail());
        }
        engine::Transform* root = tf;
        while (root->GetParent())
            root = root->GetParent();
        engine::Camera* targetCamera = root->GetGameObject()->GetComponentInChildren<engine::Camera>(true);
        glm::vec3 world = tf->GetPosition();
        auto* rect = tf->GetGameObject()->GetComponent<engine::ui::RectTransform>();
        if (rect && rect->Resolved() && mCamera) {
            // A UI target is drawn where its rectangle was laid out: fly to that point of the screen, at the
            // depth the flight travels in front of the camera.
            const glm::vec2 centre = rect->ScreenRect().Center();
            endPos = mCamera->ScreenToWorldPoint({centre.x, centre.y, screenDelta.z});
        } else if (targetCamera && mCamera) {
            glm::vec3 screen = targetCamera->WorldToScreenPoint(world) + screenDelta;
            endPos = mCamera->ScreenToWorldPoint(screen);
            endPos.z -= 10.f;
        } else {
            // No camera to go through: fly straight at the target's own position.
            endPos = world;
        }
    }
    engine::Transform& mover = Mover();
    lastDistance = glm::distance(mover.GetPosition(), endPos);
    // Two thirds of the way. For a flight of 9 units this is 6, so the speed-up in Update begins
    // with 6 units left.
    changePointSizeDis = lastDistance / 3.f * 2.f;
    startAngle = AngleBetween(mover.Forward(), endPos - mover.GetPosition());
    // Already there: nothing to fly, and no zero-length way to divide by later.
    if (lastDistance <= 1e-4f) Finish();
}

void TrackMover::Update() {
    if (!isStart) return;
    float dt = static_cast<float>(GetWorld().Time().deltaTime);
    engine::Transform& mover = Mover();

    direction = glm::normalize(mover.Forward());
    glm::vec3 toVec = endPos - mover.GetPosition();
    glm::vec3 to = glm::length(toVec) > 0.f ? glm::normalize(toVec) : direction;

    rotateTime = rotateVelocity > 0.f ? AngleBetween(direction, to) / rotateVelocity : 0.f;
    // The whole turn is applied at once, but this frame's step below still follows the forward
    // direction from before it.
    mover.SetRotation(glm::normalize(TurnBetween(direction, to, mover.Up()) * mover.GetRotation()));

    mover.SetPosition(mover.GetPosition() + direction * currentVelocity * dt);

    // Goes from 0 at the two-thirds mark to 1 at the target: with a mark of 6 and 3 units left it
    // is 0.5. It also blends the particle size from maxSize down to 0.01.
    float f = changePointSizeDis > 0.f
                  ? std::clamp((changePointSizeDis - lastDistance) / changePointSizeDis, 0.f, 1.f)
                  : 1.f;
    if (f > 0.f) currentVelocity = std::min(maxVelocity, currentVelocity + acceleration * dt);

    if (rotateTime < 0.01f && renderer) renderer->minParticleSize = maxSize + (0.01f - maxSize) * f;

    float d = glm::distance(mover.GetPosition(), endPos);
    currentDistance = d;
    // The mover got farther from the target, so it brakes, but not below minVelocity.
    if (d > lastDistance) currentVelocity = std::max(minVelocity, currentVelocity - acceleration * dt);

    lastDistance = d;
    // At speed 10 and a dt of 0.02 the flight ends within 0.2 units; another step could overshoot.
    if (d < currentVelocity * dt) Finish();
}

void TrackMover::Finish() {
    if (!isStart) return;
    isStart = false;
    if (trail) {
        trail->time = 0.f;
        trail->Clear();
    }
    if (auto pool = m_pool.lock(); pool && pool->Owns(GetGameObject()))
        pool->Return(GetGameObject());
    else
        GetGameObject()->SetActive(false);
    // Copied first: the event may start a new flight on this very object.
    engine::Action done = destroyEvent;
    if (done) done();
}

// Finish sets the trail's time to 0; a new flight gets the stored length back after a short wait.
engine::Routine TrackMover::RestoreTrail() {
    co_await engine::WaitSeconds(0.05);
    if (trail) trail->time = trailTime;
}
