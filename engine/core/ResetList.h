#pragma once

namespace engine {

// Process-wide state that must not outlive the world or the test that made it. The game's singletons add
// how to clear themselves on first use; the last world's teardown clears them all, and so does the test
// runner after every test, passed or failed, so no global is left pointing at freed memory.
class ResetList {
public:
    using Reset = void (*)();
    // Once per function; adding it again does nothing.
    static void Add(Reset reset);
    // Runs every reset, newest first, and empties the list.
    static void ClearAll();
    static bool Contains(Reset reset);
};

} // namespace engine
