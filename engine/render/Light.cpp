/*
 * Lets templates set a directional light's colour and strength, and finds the one that lights the
 * current world. Lights enter a shared list when enabled and leave it when disabled or destroyed.
 */
#include "engine/render/Light.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ComponentList.h"

namespace engine {

void Light::Fields(FieldVisitor& v) {
    v("color", color);
    v("intensity", intensity);
}

void Light::OnEnable() {
    ComponentList<Light>::Instance().Add(this);
}

Light::~Light() {
    ComponentList<Light>::Instance().Remove(this);
}

void Light::OnDisable() {
    ComponentList<Light>::Instance().Remove(this);
}

glm::vec3 Light::Direction() const {
    return GetTransform().Forward();
}

Light* Light::Main() {
    World* w = World::Current();
    // The first match in list order wins; without a current world that is simply the first entry.
    for (Light* l : ComponentList<Light>::Instance().Items())
        if (!w || &l->GetWorld() == w) return l;
    return nullptr;
}

} // namespace engine
