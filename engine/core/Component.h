#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
class FieldVisitor;

// Which lifecycle hooks a component type overrides; the world only schedules what a type has.
enum HookBits : uint32_t { kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4 };

// Behaviour attached to a scene object. Lifecycle: Awake when its object first becomes active, OnEnable
// each time it becomes active and enabled, Start before its first frame, then Update/FixedUpdate/
// LateUpdate while active and enabled, OnDisable, and OnDestroy when it is destroyed.
class Component : public Object {
public:
    Component() = default;
    // Prototype copies: settings travel, the attachment to an object does not.
    Component(const Component& other) : Object(other), m_enabled(other.m_enabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* GetGameObject() const { return m_gameObject; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    const char* TypeName() const { return m_typeName; }

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return m_live; }
    bool IsDestroyed() const { return m_destroyed; }

    // Takes the component out of the per-frame Update calls (or back in, from the next frame) while it
    // stays enabled: for one that knows it has nothing to do until it is called, so that thousands of
    // idle effects on a road cost nothing per frame.
    void SetUpdateSuspended(bool suspended);
    bool IsUpdateSuspended() const { return m_updateSuspended; }

    template <class T> T* GetComponent() const;

    // Starts a routine owned by this component: it stops when the component is disabled or destroyed.
    // An inactive component cannot start one (logged; the handle is empty).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}

    // Declares the fields a template may set (and the reference fields to resolve on instances).
    virtual void Fields(FieldVisitor& /*v*/) {}
    // Called once on a template's prototype after its fields are read: work every instance would
    // otherwise repeat (looking up shared assets) is done here and copied into each instance.
    virtual void PrepareTemplate() {}

    template <class T> static constexpr uint32_t HookMaskOf() {
        uint32_t m = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
            m |= kHookFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
        return m;
    }

private:
    friend class GameObject;
    friend class World;

    GameObject* m_gameObject = nullptr;
    const char* m_typeName = "Component";
    uint32_t m_hooks = 0;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_live = false; // OnEnable called and OnDisable not yet
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyed = false;
    bool m_updateSuspended = false;
    int32_t m_slot[3] = {-1, -1, -1}; // positions in the world's update, fixed and late lists
    int32_t m_startIndex = -1;        // position in the world's start queue
};

} // namespace engine
