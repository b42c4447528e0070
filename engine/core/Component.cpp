/*
 * Carries a component's requests to the world of its object. Enabling and suspending only set a
 * flag while no world is attached, and starting a routine is refused unless the component is live.
 * The getters dereference m_gameObject unchecked, so they need an attached component.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return m_gameObject->GetTransform();
}

void Component::SetUpdateSuspended(bool suspended) {
    if (m_updateSuspended == suspended) return;
    m_updateSuspended = suspended;
    // A component that isn't live just keeps the flag. The early return above means the world is
    // told of real changes only.
    if (m_live && m_gameObject && m_gameObject->m_world) m_gameObject->m_world->RefreshUpdateSlot(this);
}

World& Component::GetWorld() const {
    return m_gameObject->GetWorld();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (m_gameObject && m_gameObject->m_world) m_gameObject->m_world->RefreshLive(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!m_live || !m_gameObject) {
        Log::Warn(std::string("routine not started: ") + m_typeName + " on " +
                  (m_gameObject ? m_gameObject->GetName() : std::string("nothing")) + " is inactive");
        return {};
    }
    return GetWorld().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    if (m_gameObject && m_gameObject->m_world) GetWorld().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (m_gameObject && m_gameObject->m_world) GetWorld().Routines().StopOwnedBy(this);
}

} // namespace engine
