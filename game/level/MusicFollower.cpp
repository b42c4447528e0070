#include "game/level/MusicFollower.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

MusicFollower::Step MusicFollower::Update(double music, bool heard, double latency, double pace,
                                          double target, double dt) {
    pace = std::isfinite(pace) && pace > 0 ? pace : 1.0;
    if (!heard) {
        // Nothing of the music's new start has reached the speaker yet, so moving it now is silent: it starts
        // where the play time will be when it is heard.
        m_lastGap = std::numeric_limits<double>::quiet_NaN();
        if (!m_aligned && !m_prerolled) {
            m_prerolled = true;
            return {pace, target + latency};
        }
        return {pace, {}};
    }
    const double gap = music - target;
    const double lastGap = std::exchange(m_lastGap, gap);
    if (!m_aligned) {
        m_aligned = true;
        if (std::abs(gap) > kAlignGap) return {pace, target + latency};
        return {pace, {}};
    }
    // While both move the gap changes by a fraction of a millisecond a frame; a jump means the output stalled
    // (or skipped) just now, and a stall is moved back into step at once.
    const bool jumped =
        std::isfinite(lastGap) && std::abs(gap - lastGap) > kJumpGap && std::abs(gap) > kAlignGap;
    if (jumped || std::abs(gap) > kStallGap) {
        m_maxGap = std::max(m_maxGap, std::abs(gap));
        m_lastGap = std::numeric_limits<double>::quiet_NaN();
        return {pace, target + latency};
    }
    m_maxGap = std::max(m_maxGap, std::abs(gap));
    // The device's pace is followed outright; the integral carries what is left of a steady difference of
    // clocks (the device's against the game's, an estimate a little off), so the gap itself goes to zero.
    const double bound = kMaxTrimChange / kIntegralGain;
    m_integral = std::clamp(m_integral + gap * std::max(dt, 0.0), -bound, bound);
    return {pace + kIntegralGain * m_integral + std::clamp(kGain * gap, -kMaxRateChange, kMaxRateChange), {}};
}

void MusicFollower::Restart() {
    m_aligned = false;
    m_prerolled = false;
}
