/*
 * Exposes the sky, ambient and fog settings to templates and picks the set that applies to the
 * current world. Enabled components sit in a shared list, which Current searches from the end.
 */
#include "engine/render/Environment.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ComponentList.h"

namespace engine {

void Environment::Fields(FieldVisitor& v) {
    v("skyTop", settings.skyTop);
    v("skyHorizon", settings.skyHorizon);
    v("skyBottom", settings.skyBottom);
    v("ambientSky", settings.ambientSky);
    v("ambientGround", settings.ambientGround);
    v("ambientIntensity", settings.ambientIntensity);
    v("fog", settings.fog);
    v("fogColor", settings.fogColor);
    v("fogStart", settings.fogStart);
    v("fogEnd", settings.fogEnd);
}

void Environment::OnEnable() {
    ComponentList<Environment>::Instance().Add(this);
}

Environment::~Environment() {
    ComponentList<Environment>::Instance().Remove(this);
}

void Environment::OnDisable() {
    ComponentList<Environment>::Instance().Remove(this);
}

EnvironmentSettings Environment::Current() {
    World* w = World::Current();
    const auto& items = ComponentList<Environment>::Instance().Items();
    // The test comes before the decrement, so the unsigned index ends cleanly at zero: two items
    // are visited as 1, then 0, and an empty list not at all. With no current world, any entry
    // matches.
    for (size_t i = items.size(); i-- > 0;)
        if (!w || &items[i]->GetWorld() == w) return items[i]->settings;
    return EnvironmentSettings{};
}

} // namespace engine
