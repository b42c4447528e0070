/*
 * Turns an onset envelope into a beat grid and a tempo, with positions and periods counted in
 * envelope frames. Normalise sets the scale that the later thresholds count on, so it belongs
 * before the rest. ChooseMetre then drives the other methods: EstimateTempo gives a base period,
 * TrackBeats lays a grid for several multiples of it, the grids are scored against the onsets, and
 * FitBpm measures the winner. The methods share no state, and an input that is too short or flat
 * comes back as an empty or zero result rather than an error.
 */
#include "game/import/BeatTracker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace TernGames {
namespace {
// At 100 frames a second this range means lags from 30 frames (200 BPM) to 100 frames (60 BPM).
constexpr double kMinBpm = 60.0;
constexpr double kMaxBpm = 200.0;
constexpr double kPriorBpm = 120.0;
// Width of the tempo prior: a tempo one octave from 120, such as 60 or 240, is weighted by
// exp(-0.5), about 0.61.
constexpr double kPriorOctaves = 1.0;
constexpr double kBackBeatWeight = 0.5;

// Mean product of the envelope with itself `lag` frames earlier. Dividing by the number of pairs,
// not by n, keeps long lags from scoring low just because they have fewer pairs. A lag outside
// 1..n-1 gives 0, which also keeps the divisor positive.
double Acf(const std::vector<float>& e, int lag) {
    const size_t n = e.size();
    if (lag <= 0 || static_cast<size_t>(lag) >= n) return 0;
    double s = 0;
    for (size_t t = static_cast<size_t>(lag); t < n; ++t)
        s += static_cast<double>(e[t]) * e[t - static_cast<size_t>(lag)];
    return s / static_cast<double>(n - static_cast<size_t>(lag));
}
} // namespace

std::vector<float> BeatTracker::Normalise(const std::vector<float>& onset, double frameRate) {
    std::vector<float> e(onset.size());
    if (onset.empty()) return e;
    // Moving average over about a second, taken away so only the rises stand out.
    const int half = std::max(1, static_cast<int>(std::lround(frameRate * 0.5)));
    // prefix[i] is the sum of the first i values, so a window's sum is one subtraction however
    // wide the window is.
    std::vector<double> prefix(onset.size() + 1, 0.0);
    for (size_t i = 0; i < onset.size(); ++i)
        prefix[i + 1] = prefix[i] + onset[i];
    for (size_t i = 0; i < onset.size(); ++i) {
        // The window [a, b) is clipped at both ends of the song, and the mean divides by the
        // frames really in it, so the edges are not biased low.
        const size_t a = i > static_cast<size_t>(half) ? i - static_cast<size_t>(half) : 0;
        const size_t b = std::min(onset.size(), i + static_cast<size_t>(half) + 1);
        const double mean = (prefix[b] - prefix[a]) / static_cast<double>(b - a);
        e[i] = static_cast<float>(std::max(0.0, onset[i] - mean));
    }
    // The deviation is taken about zero, not about the mean. ChooseMetre's threshold of 1.0 is in
    // this unit.
    double sq = 0;
    for (float v : e)
        sq += static_cast<double>(v) * v;
    const double sd = std::sqrt(sq / static_cast<double>(e.size()));
    // A flat envelope is all zeros by now and stays so instead of being divided by zero.
    if (sd > 1e-9)
        for (float& v : e)
            v = static_cast<float>(v / sd);
    return e;
}

// Scores the local peaks of the autocorrelation and keeps the best. A default Tempo, with period
// 0, comes back when the envelope is empty, constant, too short or without a positive peak in
// range; ChooseMetre tests for that 0.
BeatTracker::Tempo BeatTracker::EstimateTempo(const std::vector<float>& env, double frameRate) {
    Tempo tempo;
    if (env.empty() || frameRate <= 0) return tempo;
    // Zero-mean copy: periodicity shows above the envelope's own level.
    const double mean = std::accumulate(env.begin(), env.end(), 0.0) / static_cast<double>(env.size());
    std::vector<float> z(env.size());
    for (size_t i = 0; i < env.size(); ++i)
        z[i] = static_cast<float>(env[i] - mean);
    // The autocorrelation at lag 0, that is the variance; it later scales the chosen peak to a
    // strength of at most 1.
    double zero = 0;
    for (float v : z)
        zero += static_cast<double>(v) * v;
    zero /= static_cast<double>(z.size());
    if (zero < 1e-12) return tempo;

    const int minLag = std::max(2, static_cast<int>(std::floor(60.0 * frameRate / kMaxBpm)));
    const int maxLag = static_cast<int>(std::ceil(60.0 * frameRate / (kMinBpm * 0.5))); // room for octaves
    // Each lag computed below stays under half the envelope, so its mean rests on at least half
    // the frames. At 100 frames a second maxLag is 200, and at least 406 frames are needed.
    if (static_cast<size_t>(maxLag + 2) >= z.size() / 2) return tempo;
    std::vector<double> acf(static_cast<size_t>(maxLag + 2), 0.0);
    for (int lag = std::max(1, minLag / 2 - 1); lag <= maxLag + 1; ++lag)
        acf[static_cast<size_t>(lag)] = Acf(z, lag);
    const double priorLag = 60.0 * frameRate / kPriorBpm;
    const int maxTempoLag = static_cast<int>(std::floor(60.0 * frameRate / kMinBpm));
    int best = 0;
    double bestScore = 0;
    for (int lag = minLag; lag <= maxTempoLag; ++lag) {
        const double a = acf[static_cast<size_t>(lag)];
        // Strict on the left and loose on the right, so a flat top counts once, at its first lag.
        if (a <= acf[static_cast<size_t>(lag - 1)] || a < acf[static_cast<size_t>(lag + 1)]) continue;
        const double o = std::log2(lag / priorLag) / kPriorOctaves;
        const double score = a * std::exp(-0.5 * o * o);
        // Starting from 0 means a peak with negative or no correlation cannot win.
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    if (best == 0) return tempo;
    // Parabolic refinement of the peak for a period finer than one frame.
    const double y0 = acf[static_cast<size_t>(best - 1)], y1 = acf[static_cast<size_t>(best)],
                 y2 = acf[static_cast<size_t>(best + 1)];
    // With y0 = 0.6, y1 = 1 and y2 = 0.8, den is -0.6 and the shift is 0.5 * -0.2 / -0.6, about
    // +0.17 frame, towards the higher neighbour.
    const double den = y0 - 2 * y1 + y2;
    const double shift = std::abs(den) > 1e-12 ? std::clamp(0.5 * (y0 - y2) / den, -0.5, 0.5) : 0.0;
    tempo.periodFrames = best + shift;
    tempo.bpm = 60.0 * frameRate / tempo.periodFrames;
    tempo.strength = std::clamp(y1 / zero, 0.0, 1.0);
    return tempo;
}

// Dynamic programming: score[t] is the best total of a beat chain ending at frame t, and back[t]
// the beat before it. Walking back from the best end gives the chain.
std::vector<double> BeatTracker::TrackBeats(const std::vector<float>& env, double periodFrames,
                                            double tightness) {
    std::vector<double> beats;
    const int n = static_cast<int>(env.size());
    // A period of at least 2 makes `lo` at least 1, so a predecessor is strictly earlier and the
    // logarithm below gets a positive number.
    if (periodFrames < 2 || n < 2 * periodFrames) return beats;
    std::vector<double> score(static_cast<size_t>(n));
    std::vector<int> back(static_cast<size_t>(n), -1);
    const int lo = static_cast<int>(std::lround(periodFrames * 0.5));
    const int hi = static_cast<int>(std::lround(periodFrames * 2.0));
    // The transition cost depends only on the gap; tabulate it once.
    std::vector<double> cost(static_cast<size_t>(hi + 1), 0.0);
    for (int d = lo; d <= hi; ++d) {
        const double l = std::log(d / periodFrames);
        // The penalty depends on the ratio of gap to period, so half and double cost the same: at
        // tightness 100 about 48, against 0 for the exact period.
        cost[static_cast<size_t>(d)] = -tightness * l * l;
    }
    for (int t = 0; t < n; ++t) {
        double bestPrev = 0;
        // Stays -1 only in the first `lo` frames, where no predecessor is in reach. Later frames
        // must take one even at a loss, so a chain reaches back to the start of the song, silent
        // or not.
        int arg = -1;
        for (int d = lo; d <= hi && t - d >= 0; ++d) {
            const double s = score[static_cast<size_t>(t - d)] + cost[static_cast<size_t>(d)];
            if (arg < 0 || s > bestPrev) {
                bestPrev = s;
                arg = t - d;
            }
        }
        // Silence costs nothing at the exact period, so the chain runs through quiet passages.
        score[static_cast<size_t>(t)] = env[static_cast<size_t>(t)] + (arg >= 0 ? bestPrev : 0.0);
        back[static_cast<size_t>(t)] = arg;
    }
    // The chain ends at the best score within the last period.
    int end = n - 1;
    for (int t = std::max(0, n - static_cast<int>(periodFrames)); t < n; ++t)
        if (score[static_cast<size_t>(t)] > score[static_cast<size_t>(end)]) end = t;
    for (int t = end; t >= 0; t = back[static_cast<size_t>(t)])
        beats.push_back(t);
    // Ascending order is what ChooseMetre's single pass over the beats and FitBpm's index both
    // need.
    std::reverse(beats.begin(), beats.end());
    // Each beat to its peak, a fraction of a frame off the grid.
    for (double& b : beats) {
        const int i = static_cast<int>(b);
        if (i <= 0 || i >= n - 1) continue;
        const double y0 = env[static_cast<size_t>(i - 1)], y1 = env[static_cast<size_t>(i)],
                     y2 = env[static_cast<size_t>(i + 1)];
        const double den = y0 - 2 * y1 + y2;
        // Only a beat sitting on a local peak moves, and by half a frame at most, so neighbours
        // cannot pass each other; the rest keep their whole frame.
        if (y1 >= y0 && y1 >= y2 && den < -1e-9) b = i + std::clamp(0.5 * (y0 - y2) / den, -0.5, 0.5);
    }
    return beats;
}

BeatTracker::Metre BeatTracker::ChooseMetre(const std::vector<float>& env, const std::vector<float>& low,
                                             const std::vector<float>& mid, double frameRate) {
    Metre metre;
    const Tempo base = EstimateTempo(env, frameRate);
    if (base.periodFrames <= 0) return metre;
    const int n = static_cast<int>(env.size());
    // Both bands must match the envelope's length. Otherwise the envelope alone supplies the
    // onsets and the back-beat test is skipped.
    const bool bands = static_cast<int>(low.size()) == n && static_cast<int>(mid.size()) == n;
    std::vector<float> d(env.size());
    for (int i = 0; i < n; ++i)
        d[static_cast<size_t>(i)] = bands ? low[static_cast<size_t>(i)] + mid[static_cast<size_t>(i)] : env[static_cast<size_t>(i)];
    // The drum onsets a grid must explain: local peaks clearly above the envelope's noise.
    struct Onset {
        int frame;
        float strength;
    };
    std::vector<Onset> onsets;
    for (int i = 1; i + 1 < n; ++i)
        if (d[static_cast<size_t>(i)] > 1.0f && d[static_cast<size_t>(i)] >= d[static_cast<size_t>(i - 1)] &&
            d[static_cast<size_t>(i)] > d[static_cast<size_t>(i + 1)])
            onsets.push_back({i, d[static_cast<size_t>(i)]});
    double total = 0;
    for (const Onset& o : onsets)
        total += o.strength;
    // About 35 ms either side, never under 2 frames; 4 frames at 100 a second.
    const int tol = std::max(2, static_cast<int>(std::lround(frameRate * 0.035)));
    auto peakNear = [&](const std::vector<float>& v, double at) {
        float peak = 0;
        const int c = static_cast<int>(std::lround(at));
        for (int i = std::max(0, c - tol); i <= std::min(n - 1, c + tol); ++i)
            peak = std::max(peak, v[static_cast<size_t>(i)]);
        return peak;
    };
    // What a filled beat looks like: the strong end of the whole envelope's peaks.
    std::vector<float> envPeaks;
    for (int i = 1; i + 1 < n; ++i)
        if (env[static_cast<size_t>(i)] > 1.0f && env[static_cast<size_t>(i)] >= env[static_cast<size_t>(i - 1)] &&
            env[static_cast<size_t>(i)] > env[static_cast<size_t>(i + 1)])
            envPeaks.push_back(env[static_cast<size_t>(i)]);
    double typical = 1.0;
    if (!envPeaks.empty()) {
        // The median peak, with a floor of 1; nth_element puts just this element in its sorted
        // place, which is all that is read.
        const size_t k = envPeaks.size() / 2;
        std::nth_element(envPeaks.begin(), envPeaks.begin() + static_cast<long>(k), envPeaks.end());
        typical = std::max(1.0, static_cast<double>(envPeaks[k]));
    }

    // The autocorrelation near a candidate period: its own peak there, a fraction of a frame fine.
    auto refine = [&](double period) {
        // Looks within 4% of the period, since a multiple of the base estimate need not hit the
        // autocorrelation's own peak. When the envelope is too short for that range, the period is
        // returned as it came.
        const int lo = std::max(2, static_cast<int>(std::floor(period * 0.96)));
        const int hi = std::min(static_cast<int>(env.size() / 2) - 2, static_cast<int>(std::ceil(period * 1.04)));
        if (hi <= lo) return period;
        std::vector<double> a(static_cast<size_t>(hi + 2), 0.0);
        for (int lag = lo - 1; lag <= hi + 1; ++lag)
            a[static_cast<size_t>(lag)] = Acf(env, lag);
        int best = lo;
        for (int lag = lo; lag <= hi; ++lag)
            if (a[static_cast<size_t>(lag)] > a[static_cast<size_t>(best)]) best = lag;
        const double y0 = a[static_cast<size_t>(best - 1)], y1 = a[static_cast<size_t>(best)],
                     y2 = a[static_cast<size_t>(best + 1)];
        const double den = y0 - 2 * y1 + y2;
        return best + (std::abs(den) > 1e-12 ? std::clamp(0.5 * (y0 - y2) / den, -0.5, 0.5) : 0.0);
    };

    // Below any possible score, so the first grid that gets this far is kept even if it scores 0.
    // Ties keep the earlier, shorter period.
    double bestScore = -1;
    for (double factor : {0.5, 2.0 / 3.0, 1.0, 1.5, 2.0}) {
        double period = base.periodFrames * factor;
        const double bpm = 60.0 * frameRate / period;
        // For a base of 50 frames at 100 a second the candidates are 240, 180, 120, 80 and 60 BPM;
        // 240 is dropped and 60 just stays.
        if (bpm < kMinBpm || bpm > kMaxBpm) continue;
        if (factor != 1.0) period = refine(period);
        std::vector<double> beats = TrackBeats(env, period);
        if (beats.size() < 4) continue;
        // Recall: the share of drum onset strength (kick and snare bands) that falls on a beat; a too slow
        // grid leaves the back-beat between its beats unexplained. Precision: how many beats carry an onset
        // of any kind; a too fast grid leaves every other beat empty.
        double onBeat = 0, filled = 0;
        size_t k = 0;
        for (const Onset& o : onsets) {
            // Onsets and beats both ascend, so k only moves forward. It stops at the last beat not
            // after the onset, and the nearest beat is that one or the next.
            while (k + 1 < beats.size() && beats[k + 1] <= o.frame)
                ++k;
            double near = std::abs(o.frame - beats[k]);
            if (k + 1 < beats.size()) near = std::min(near, std::abs(beats[k + 1] - o.frame));
            if (near <= tol) onBeat += o.strength;
        }
        for (double b : beats)
            filled += std::min(1.0, peakNear(env, b) / typical);
        const double recall = total > 0 ? onBeat / total : 0.0;
        const double precision = filled / static_cast<double>(beats.size());
        // The harmonic mean punishes a grid that is good at one only: recall 1 with precision 0.5
        // gives 0.67.
        const double fit = recall + precision > 0 ? 2 * recall * precision / (recall + precision) : 0.0;
        // Back-beat: a kick-like beat followed by a snare-like one, bar after bar. At twice the tempo the
        // snare lands two beats after the kick, and at half the tempo it falls between the beats.
        double backBeat = 0;
        if (bands && beats.size() >= 8) {
            std::vector<float> l(beats.size()), m(beats.size());
            for (size_t i = 0; i < beats.size(); ++i) {
                l[i] = peakNear(low, beats[i]);
                m[i] = peakNear(mid, beats[i]);
            }
            // Takes its vector by copy because nth_element reorders it, while l and m must stay in
            // beat order. The result is the 80th percentile, at least 1: of 10 beats, the second
            // strongest.
            auto strong = [](std::vector<float> v) {
                const size_t q = v.size() * 4 / 5;
                std::nth_element(v.begin(), v.begin() + static_cast<long>(q), v.end());
                return std::max(1.0f, v[q]);
            };
            const float lRef = strong(l), mRef = strong(m);
            // The kick may fall on the even or the odd beats, so both pairings are tried and the
            // better share of hits counts.
            for (size_t parity = 0; parity < 2; ++parity) {
                int pairs = 0, hits = 0;
                for (size_t i = parity; i + 1 < beats.size(); i += 2, ++pairs)
                    if (l[i] >= 0.5f * lRef && m[i + 1] >= 0.5f * mRef && m[i + 1] > 1.3f * m[i]) ++hits;
                if (pairs > 0) backBeat = std::max(backBeat, static_cast<double>(hits) / pairs);
            }
        }
        const double o = std::log2(bpm / kPriorBpm) / kPriorOctaves;
        // A perfect back-beat raises the fit by half. A fit of 0.8 with half the pairs hitting
        // gives 0.8 * 1.25 = 1.0 at 120 BPM, and about 0.61 at 60.
        const double score = fit * (1.0 + kBackBeatWeight * backBeat) * std::exp(-0.5 * o * o);
        if (score > bestScore) {
            bestScore = score;
            metre.beats = std::move(beats);
            metre.tempo.periodFrames = period;
            metre.tempo.strength = base.strength;
        }
    }
    if (metre.beats.empty()) return metre;
    // The chain runs on through the silence before the music; the song's beat starts at its first sound.
    size_t first = 0;
    // Stops with at least four beats left, the fewest FitBpm accepts.
    while (first + 4 < metre.beats.size() && peakNear(env, metre.beats[first]) < 0.5 * typical)
        ++first;
    metre.beats.erase(metre.beats.begin(), metre.beats.begin() + static_cast<long>(first));
    // Measured on the trimmed beats, so it can differ slightly from the tempo that periodFrames
    // implies.
    metre.tempo.bpm = FitBpm(metre.beats, frameRate);
    return metre;
}

double BeatTracker::FitBpm(const std::vector<double>& beats, double frameRate) {
    if (beats.size() < 4 || frameRate <= 0) return 0;
    const double n = static_cast<double>(beats.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < beats.size(); ++i) {
        const double x = static_cast<double>(i);
        sx += x;
        sy += beats[i];
        sxx += x * x;
        sxy += x * beats[i];
    }
    // Beats at 0, 50, 100 and 150 give (4 * 700 - 6 * 300) / (4 * 14 - 36) = 50 frames a beat, or
    // 120 BPM at 100 frames a second.
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return slope > 0 ? 60.0 * frameRate / slope : 0;
}

} // namespace TernGames
