#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Delegate.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/level/EndType.h"

namespace engine {
class Camera;
class ObjectPool;
class ParticleSystem;
class TrailRenderer;
} // namespace engine

// One reward flight: steers its object toward a target with acceleration, shrinking its particles as it
// closes in, and hands the object back to its pool on arrival.
class TrackMover : public engine::Component {
public:
    engine::ObjectRef startTransform; // the object that moves; this one when unset
    engine::Transform* endTF = nullptr;
    glm::vec3 endPos{0.f};
    float moveVelocity = 5.f;
    float maxVelocity = 30.f;
    float minVelocity = 2.f;
    float acceleration = 40.f;
    float currentVelocity = 0.f;
    glm::vec3 direction{0.f, 0.f, 1.f};
    float rotateVelocity = 720.f;
    float rotateTime = 0.f;
    EndType endType = EndType::UI_TF;
    engine::Ref<engine::Camera> mCamera; // the camera the flight is seen through
    bool isStart = false;
    engine::Action destroyEvent;
    glm::vec3 screenDelta{0.f, 0.f, 10.f};
    float currentDistance = 0.f;
    float lastDistance = 0.f;
    float changePointSizeDis = 0.f;
    float startAngle = 0.f;
    float maxSize = 0.2f;
    engine::ParticleSystem* renderer = nullptr;
    engine::TrailRenderer* trail = nullptr;
    float trailTime = 0.f;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void StartMove(engine::Transform* tf, EndType eType);
    // Ends the flight once: later calls (a second arrival, a late frame) do nothing, so the object is
    // never handed back to its pool twice.
    void Finish();

    // The pool the object goes back to; without one the object is just deactivated.
    void SetPool(std::weak_ptr<engine::ObjectPool> pool) { m_pool = std::move(pool); }

private:
    engine::Transform& Mover() const;
    void TakeRenderers();
    engine::Routine RestoreTrail();

    std::weak_ptr<engine::ObjectPool> m_pool;
    bool m_tookRenderers = false;
    engine::RoutineHandle m_trailRoutine;
};
