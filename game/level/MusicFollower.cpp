#include "game/level/MusicFollower.h"

#include <algorithm>
#include <cmath>

MusicFollower::Step MusicFollower::Update(double music, bool heard, double latency, double target,
                                          double dt) {
    // Until the music's new position reaches the speaker there is nothing to follow.
    if (!heard) return {};
    const double gap = music - target;
    if (!m_aligned) {
        m_aligned = true;
        if (std::abs(gap) > kAlignGap) return {1.0, target + latency};
        return {};
    }
    m_maxGap = std::max(m_maxGap, std::abs(gap));
    if (std::abs(gap) > kStallGap) return {1.0, target + latency};
    // The integral carries a steady difference of clocks (a device a little fast or slow), so the gap
    // itself goes to zero.
    const double bound = kMaxPaceChange / kIntegralGain;
    m_integral = std::clamp(m_integral + gap * std::max(dt, 0.0), -bound, bound);
    return {1.0 + kIntegralGain * m_integral + std::clamp(kGain * gap, -kMaxRateChange, kMaxRateChange), {}};
}

void MusicFollower::Restart() {
    m_aligned = false;
}
