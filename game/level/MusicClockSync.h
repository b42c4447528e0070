#pragma once
#include "engine/core/GameObject.h"
#include "game/level/MusicFollower.h"

// Keeps the run's play time on the heard music while both move (MusicFollower), with the player's audio
// offset, so the runner and the song cannot drift apart however long the song; after a pause or a revive
// the music's new start is aligned the same way. Reports the largest gap of the current run. The player's
// visual offset becomes the run's drawn lead: what is drawn runs that much ahead of the play time (or
// behind), while contacts and judging stay on the play time.
class MusicClockSync : public engine::Component {
public:
    static constexpr double kMaxRateChange = MusicFollower::kMaxRateChange;
    // The drawn lead changes by at most this share of the distance the runner moves, so a start, an end or a
    // new offset never makes the drawing jump.
    static constexpr double kLeadEase = 0.1;

    void Update() override;
    void OnDisable() override;

    // The largest gap between the heard music and the play time in this run (since it started), in ms.
    double MaxGapMs() const { return m_follower.MaxGap() * 1000.0; }

private:
    void UpdateDrawnLead();

    MusicFollower m_follower;
    double m_leadPassTime = 0;
    bool m_wasInGame = false;
};
