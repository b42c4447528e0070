#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"

namespace tt::test {

// Ends the game as the process's exit does, for a test that plays a second start: the world goes, and
// with it every singleton and hook, so the next world makes them anew on first use and reads what they
// keep (the data folder's files, the profile) again. Only the outermost world holds that state; while
// another world runs around it, nothing would go and the test fails.
inline void EndProcess() {
    if (engine::World::Current()) ADD_FAILURE() << "a process cannot end inside a world";
}
inline void EndProcess(std::unique_ptr<engine::World>& world) {
    world.reset();
    EndProcess();
}

} // namespace tt::test
