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

    // The beat a listener taps: the metrical level among 1/2, 2/3, 1, 3/2 and 2 times the autocorrelation's
    // period that best explains the drum-like onsets (low and mid band, `drums`, normalised like `env`)
    // with a beat grid over the whole song and by a back-beat (snare-band onsets on every other beat, kick-band
    // ones between), weighed by the perceptual tempo prior. `low` and `mid` are band envelopes normalised
    // like `env`; empty, the whole envelope stands in.
    struct Metre {
        Tempo tempo;               // bpm from the tracked beats
        std::vector<double> beats; // frames, as TrackBeats gives them, from the first that carries an onset
    };
    static Metre ChooseMetre(const std::vector<float>& env, const std::vector<float>& low,
                             const std::vector<float>& mid, double frameRate);
    // Beat positions in frames (fractional: each refined to its onset peak), in order.
    static std::vector<double> TrackBeats(const std::vector<float>& env, double periodFrames,
                                          double tightness = 100.0);
    // The tempo the beats keep on average: the least-squares slope of beat time over beat index.
    static double FitBpm(const std::vector<double>& beats, double frameRate);
};

} // namespace TernGames
