#pragma once
#include <vector>

namespace TernGames {

// Whole-song tempo and beats from an onset strength envelope: the tempo by autocorrelation under a
// log-normal prior around 120 BPM, the beats by dynamic programming that trades onset strength against
// even spacing (Ellis 2007). A running tracker drifts between octaves on plain loops; this does not.
class BeatTracker {
public:
    struct Tempo {
        double periodFrames = 0; // 0 when the envelope has no periodicity
        double bpm = 0;
        double strength = 0; // normalised autocorrelation at the period, 0..1
    };

    // The envelope normalised for tracking: slow trend removed, half-wave rectified, unit deviation.
    static std::vector<float> Normalise(const std::vector<float>& onset, double frameRate);
    static Tempo EstimateTempo(const std::vector<float>& env, double frameRate);
    // Beat positions in frames (fractional: each refined to its onset peak), in order.
    static std::vector<double> TrackBeats(const std::vector<float>& env, double periodFrames,
                                          double tightness = 100.0);
    // The tempo the beats keep on average: the least-squares slope of beat time over beat index.
    static double FitBpm(const std::vector<double>& beats, double frameRate);
};

} // namespace TernGames
