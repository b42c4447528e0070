#pragma once
#include <limits>
#include <optional>

// Keeps the play time on the heard music. While both move, the game clock runs at the output's measured pace
// with a small correction (a proportional term of at most half a percent, which no one sees in the run and
// nobody hears since the music itself is untouched, and an integral term of as much that carries what the
// pace estimate misses); the music is moved only before its (re)start is heard, when that start is heard out
// of place, or after a stall, and then to where it will be heard in step, allowing for the output's latency.
class MusicFollower {
public:
    static constexpr double kMaxRateChange = 0.005; // the correction of a gap
    // A device's own pace may differ from its nominal rate by a few percent (a driver that sleeps in whole
    // milliseconds); that is measured and followed outright, and the integral trims the rest up to this.
    static constexpr double kMaxTrimChange = 0.005;
    static constexpr double kGain = 4.0;         // rate change per second of gap
    static constexpr double kIntegralGain = 4.0; // per second of gap, per second
    static constexpr double kAlignGap = 0.001;   // seconds; a (re)start further off than this is moved
    static constexpr double kStallGap = 0.05;    // seconds; while playing, a gap past this is a stall
    static constexpr double kJumpGap = 0.003;    // seconds; so is a gap that changes by this in one update

    struct Step {
        double rate = 1.0;
        std::optional<double> seekTo; // move the music here (seconds)
    };

    // music: the heard position; heard: whether it comes from the music's position since its last start or
    // seek; latency: seconds a position set now takes to be heard; pace: seconds of music heard per second of
    // the clock the game runs by; target: where the music should be heard now (the play time plus the
    // player's audio offset); dt: seconds since the last update.
    Step Update(double music, bool heard, double latency, double pace, double target, double dt);
    // The music stopped (pause, revive, end): its next start is aligned again.
    void Restart();

    // The largest gap seen between the heard music and its target since ResetReport, in seconds.
    double MaxGap() const { return m_maxGap; }
    void ResetReport() { m_maxGap = 0; }

private:
    bool m_aligned = false;
    bool m_prerolled = false;
    double m_integral = 0;
    double m_maxGap = 0;
    double m_lastGap = std::numeric_limits<double>::quiet_NaN(); // at the last update, while heard
};
