#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Delegate.h"

namespace engine {
class World;
} // namespace engine
namespace TernGames {
class EventForwarder;
}

// The one way a world is set up, for the binary, the tests and the look tools alike: built-in resources,
// every component type templates may name, and the world's services (trigger contacts, tweens, pointer
// input, preference store, audio device), which go with the world. The flow that runs on it comes after.
class GameBoot {
public:
    struct Options {
        bool persistentPrefs = false; // the player's store and log in the data folder; else in memory
        std::string dataDir{};        // an explicit data folder: every run mode then keeps its files there
        // Folders searched for built-in resources, first wins; empty keeps the ones already set. Both
        // folders are the world's: the ones from before come back when it goes.
        std::vector<std::filesystem::path> resourceRoots{};
        // The output device the caller opened (the window's); else a silent one that follows game time.
        std::unique_ptr<engine::AudioDevice> audioDevice{};
        bool eventLog = false;      // analytics events to the data folder's "analytics/events.jsonl"; else in memory
                                    // (and, when TEMPOTRAIL_COLLECTOR_URL is set, forwarded there with consent)
        bool consentWindow = false; // the tracking-consent question as the game's own window; else never asked aloud
    };
    GameBoot(engine::World& world, Options options);
    ~GameBoot();
    GameBoot(const GameBoot&) = delete;
    GameBoot& operator=(const GameBoot&) = delete;

    // Every component type of the engine and the game, by the name templates and scene files use. The
    // only registration: explicit calls, no static initialisers (a static library may drop those).
    static void RegisterComponents();

    // For the whole process: the stored profile is read into memory and nothing is written to it (the
    // data folder is another copy's, and the player asked to play anyway).
    static void SetProfileInMemory(bool on);

private:
    engine::World& m_world;
    engine::Action m_advance;
    std::unique_ptr<TernGames::EventForwarder> m_forwarder;
    engine::Action m_forward;
};
