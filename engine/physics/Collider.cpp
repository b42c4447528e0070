#include "engine/physics/Collider.h"

#include <atomic>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
uint64_t NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
} // namespace

Collider::Collider() : m_serial(NextSerial()) {}

Collider::Collider(const Collider& other) : Component(other), m_serial(NextSerial()) {}

Collider::~Collider() {
    // Normally OnDisable has let go already; this covers components freed without their lifecycle.
    if (m_physics) m_physics->Remove(this);
}

void Collider::OnEnable() {
    if (GameObject* go = GetGameObject()) PhysicsWorld::Of(go->GetWorld()).Add(this);
}

void Collider::OnDisable() {
    if (m_physics) m_physics->Remove(this);
}

void Collider::ShapeChanged() {
    if (m_physics) m_physics->MarkMoved(this);
}

} // namespace engine
