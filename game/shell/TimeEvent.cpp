/*
 * Schedules a timed event from the current world's game time, or from zero when there is no world.
 */
#include "game/shell/TimeEvent.h"

#include "engine/core/World.h"

namespace TernGameLibs {

void TimeEvent::SetExcuteTime(float delayTime) {
    engine::World* world = engine::World::Current();
    excuteTime = (world ? world->Time().time : 0.0) + delayTime;
}

} // namespace TernGameLibs
