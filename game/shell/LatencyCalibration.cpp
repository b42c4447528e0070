/*
 * Collects each tap's error against its nearest beat and reduces the errors to a median offset and
 * a spread.
 */
#include "game/shell/LatencyCalibration.h"

#include <algorithm>
#include <cmath>

namespace TernGameLibs {
namespace {

// Takes a copy because it sorts. An even count averages the middle pair: 1, 3, 8, 10 gives 5.5.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

LatencyCalibration::LatencyCalibration(double firstBeat, double beatSeconds)
    : m_firstBeat(firstBeat), m_beat(beatSeconds > 0 ? beatSeconds : 0.5) {}

void LatencyCalibration::Tap(double musicTime) {
    const double k = std::round((musicTime - m_firstBeat) / m_beat);
    // With beats from 1.0 every 0.5, a tap at 2.06 rounds to k = 2 and records +60 ms.
    if (!std::isfinite(k) || k < 0 || k >= kBeats) return;
    m_errorsMs.push_back((musicTime - (m_firstBeat + k * m_beat)) * 1000.0);
}

LatencyCalibration::Result LatencyCalibration::Evaluate() const {
    Result r;
    r.taps = static_cast<int>(m_errorsMs.size());
    r.offsetMs = Median(m_errorsMs);
    std::vector<double> deviations;
    for (double e : m_errorsMs)
        deviations.push_back(std::abs(e - r.offsetMs));
    r.spreadMs = Median(deviations);
    // Without taps the spread is 0, so only the count refuses that case.
    r.accepted = r.taps >= kMinTaps && r.spreadMs <= kMaxSpreadMs;
    return r;
}

} // namespace TernGameLibs
