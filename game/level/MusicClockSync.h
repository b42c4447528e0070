#pragma once
#include "engine/core/GameObject.h"
#include "game/level/MusicFollower.h"

// Keeps the run's play time on the heard music while both move (MusicFollower), with the player's audio
// offset, so the runner and the song cannot drift apart however long the song; after a pause or a revive
// the music's new start is aligned the same way. Reports the largest gap of the current run.
class MusicClockSync : public engine::Component {
public:
    static constexpr double kMaxRateChange = MusicFollower::kMaxRateChange;

    void Update() override;
    void OnDisable() override;

    // The largest gap between the heard music and the play time in this run (since it started), in ms.
    double MaxGapMs() const { return m_follower.MaxGap() * 1000.0; }

private:
    MusicFollower m_follower;
    bool m_wasInGame = false;
};
