#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Bounds.h"

namespace engine {

class PhysicsWorld;

// A trigger volume. While it is live (enabled, on an active object) it takes part in contacts: on the
// first fixed step on which two volumes overlap, every live component of both objects gets
// OnTriggerEnter with the other volume. Every volume is a trigger.
class Collider : public Component {
public:
    Collider();
    // Template prototypes are copied into instances: settings travel, the registration does not.
    Collider(const Collider& other);
    ~Collider() override;

    bool IsTrigger() const { return true; }
    // Axis-aligned world bounds for the current pose.
    virtual Bounds WorldBounds() const = 0;
    // Creation order: contacts that start in the same step are delivered in this order.
    uint64_t Serial() const { return m_serial; }

    void OnEnable() final;
    void OnDisable() final;

protected:
    // The shape settings changed: the volume is looked at again on the next step.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    PhysicsWorld* m_physics = nullptr;
    uint32_t m_proxy = 0;
    uint64_t m_serial;
};

} // namespace engine
