#pragma once
#include <memory>
#include <string>

#include "engine/core/Delegate.h"

namespace engine {
class World;
class PreferenceStore;
class AudioDevice;
} // namespace engine
namespace TernGames {
class EventForwarder;
}

// Wires the engine services into a world and makes the game's types known: built-in resources, trigger
// contacts, pointer input, tweens, the preference store and every component type templates may name.
class GameBoot {
public:
    struct Options {
        bool persistentPrefs = false; // the player's store and log in the data folder; else in memory
        std::string dataDir;          // an explicit data folder: every run mode then keeps its files there
        bool soundDevice = false;     // the real output device; else a silent one that follows game time
        bool eventLog = false;        // analytics events to the data folder's "analytics/events.jsonl"; else in memory
                                      // (and, when TEMPOTRAIL_COLLECTOR_URL is set, forwarded there with consent)
        bool consentWindow = false;   // the tracking-consent question as the game's own window; else never asked aloud
    };
    GameBoot(engine::World& world, const Options& options);
    ~GameBoot();
    GameBoot(const GameBoot&) = delete;
    GameBoot& operator=(const GameBoot&) = delete;

    static void RegisterTypes();

private:
    engine::World& m_world;
    std::unique_ptr<engine::PreferenceStore> m_prefs;
    std::unique_ptr<engine::AudioDevice> m_audio;
    engine::Action m_advance;
    std::unique_ptr<TernGames::EventForwarder> m_forwarder;
    engine::Action m_forward;
};
