#pragma once
#include <vector>

namespace TernGameLibs {

// The audio offset from a player tapping along to a click track: each tap is matched to the nearest beat
// of the heard music, and the median of the tap errors becomes the offset when the taps agree closely
// enough (their median absolute deviation); otherwise the player is asked to try again.
class LatencyCalibration {
public:
    static constexpr int kBeats = 16;
    static constexpr int kMinTaps = 10;          // of the 16 beats: a few missed taps are fine
    static constexpr double kMaxSpreadMs = 25.0; // median absolute deviation of the errors

    struct Result {
        bool accepted = false;
        double offsetMs = 0; // the median error: positive when the clicks are heard late
        double spreadMs = 0;
        int taps = 0;
    };

    // Beats at firstBeat + k x beatSeconds (music seconds), k from 0 to kBeats - 1.
    LatencyCalibration(double firstBeat, double beatSeconds);

    // A tap, at the heard music position it came at. Taps before half a beat ahead of the first beat or
    // after half a beat past the last are ignored.
    void Tap(double musicTime);
    Result Evaluate() const;
    void Clear() { m_errorsMs.clear(); }

private:
    double m_firstBeat;
    double m_beat;
    std::vector<double> m_errorsMs;
};

} // namespace TernGameLibs
