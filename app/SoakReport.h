#pragma once
#include <string>

namespace engine {
class World;
}

// What a long run may leak, counted at the song list between songs: the process's memory and the objects
// and registrations a level adds and must take away again.
struct SoakReport {
    long long residentKB = 0;
    long long peakResidentKB = 0;
    long long heapKB = 0;      // allocated and not freed
    size_t objects = 0;        // live scene objects, every scene
    size_t levelScenes = 0;    // level scenes loaded
    size_t characters = 0;     // objects tagged "Player"
    size_t stepActions = 0;    // the game manager's step actions
    size_t fixedStepEntries = 0;
    size_t busListeners = 0;   // message bus entries held, those of destroyed owners included
    size_t routines = 0;
    size_t tweens = 0;

    static SoakReport Sample(engine::World& world);
    // One JSON object; `song` is the number of songs played so far.
    std::string Json(int song) const;
};
