#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/ResetList.h"
#include "engine/core/World.h"

namespace tt::test {

// Ends the game as the process's exit does, for a test that plays a second start: the world goes and the
// reset list is cleared, so every singleton and hook is made anew on first use and reads what it keeps
// (the data folder's files, the profile) again. Only the last world can end a process; while another
// world runs around it, nothing is cleared and the test fails.
inline void EndProcess() {
    if (engine::World::Current()) {
        ADD_FAILURE() << "a process cannot end inside a world";
        return;
    }
    engine::ResetList::ClearAll();
}
inline void EndProcess(std::unique_ptr<engine::World>& world) {
    world.reset();
    EndProcess();
}

} // namespace tt::test
