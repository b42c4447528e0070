#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DelegateList.h"
#include "engine/core/Routine.h"
#include "game/level/LevelHost.h"

namespace engine {
class World;
}
namespace TernGames {
class SongData;
}

// One song's level without the menus: loads the level scene, builds the road for a chart, places the
// character and starts the run, standing in for the screens and the scene flow. Used by the chart
// simulator and by the developer entry that plays a chart straight away.
class LevelSession : public LevelHost {
public:
    struct Settings {
        std::string chartText;
        float bpm = 120.f;
        int maxRevives = 1;        // revives taken at once, as the revive screen's continue would
        bool restartOnEnd = false; // the developer entry plays the chart again and again
        std::shared_ptr<TernGames::SongData> song; // a catalogue song (its music plays); else a bare one
    };

    LevelSession(engine::World& world, Settings settings);
    ~LevelSession() override;

    // Starts the level: the character is placed, the level scene loads on a later frame.
    void Begin();
    bool Failed() const { return m_failed; }    // the road could not be built, or the run was lost
    // Why the level could not be set up (no character, no road), or empty; the run then never starts.
    const std::string& Problem() const { return m_problem; }
    bool Running() const { return m_running; }  // play has started and not yet ended
    bool Finished() const { return m_settled; } // the settlement would open now
    int Revives() const { return m_revives; }
    const std::vector<int>& Hits() const { return m_hits; }
    float PlayTime() const { return m_playTime; }
    const std::vector<float>& StarValues() const { return m_starValues; }
    float Progress() const { return m_progress; }

    // LevelHost
    void LoadSongData() override;
    void UnloadActiveScene() override;
    void OpenPrepareWnd(engine::Action onOpen) override;
    void OpenReviveWnd() override;
    void OpenSettlementWnd() override;
    void UpdateProgress(float value, float passTime) override;
    void AddLoadedAction(engine::Action action) override { m_loadedActions.Add(std::move(action)); }

    engine::DelegateList<> onRunStarted;
    // A run reached its end (the settlement would open), before a restart clears its figures.
    engine::DelegateList<> onRunEnded;

private:
    engine::Routine Flow();
    engine::Routine ReviveSoon();

    engine::World& m_world;
    Settings m_settings;
    std::shared_ptr<TernGames::SongData> m_song;
    engine::DelegateList<> m_loadedActions;
    bool m_failed = false;
    std::string m_problem;
    bool m_running = false;
    bool m_settled = false;
    bool m_sceneLoaded = false;
    bool m_prepared = false;
    int m_revives = 0;
    std::vector<int> m_hits;
    float m_playTime = 0;
    float m_progress = 0;
    std::vector<float> m_starValues;
};
