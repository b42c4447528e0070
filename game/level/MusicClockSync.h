#pragma once
#include "engine/core/GameObject.h"

// Keeps the run's play time on the music while both move: small rate corrections of the game clock
// toward the music's position, and a seek of the music only past a large gap (after a stall), so the
// runner and the song cannot drift apart however long the song.
class MusicClockSync : public engine::Component {
public:
    static constexpr double kMaxRateChange = 0.05; // at most 5% faster or slower
    static constexpr double kGain = 0.5;           // per second of drift
    static constexpr double kJumpGap = 0.25;       // seconds

    void Update() override;
    void OnDisable() override;
};
