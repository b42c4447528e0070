/*
 * Ties the two component classes to text keys in the engine's ComponentRegistry, each key spelled
 * like its class.
 */
#include "game/level/EffectTypes.h"

#include "engine/core/ComponentRegistry.h"
#include "game/level/ResourceTrackMoverManager.h"
#include "game/level/TrackMover.h"

void EffectTypes::RegisterComponents() {
    engine::ComponentRegistry::Register<TrackMover>("TrackMover");
    engine::ComponentRegistry::Register<ResourceTrackMoverManager>("ResourceTrackMoverManager");
}
