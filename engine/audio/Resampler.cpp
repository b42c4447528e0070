/*
 * Converts interleaved float audio by building a table of filter weights for each call, one row
 * per fraction of an input frame that an output can fall on, then forming output frames as
 * weighted sums of nearby input. The weights exist in two layouts: padded for the vector loop,
 * which serves mono and stereo inside the clip, and plain for the edges and other channel counts.
 * Both are finished before the output is split across threads, which then only read them.
 */
#include "engine/audio/Resampler.h"

#include "engine/audio/ParallelRanges.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

namespace engine {
namespace {

constexpr int kZeroCrossings = 8;
constexpr std::int64_t kMaxPhases = 4096;
constexpr double kKaiserBeta = 8.0;

// Four floats as one value, so the tap loops compile to vector multiplies on any target.
typedef float Vec4 __attribute__((vector_size(16)));

// Copied with memcpy because the input position need not be a multiple of 16 bytes, as reading
// through a Vec4 pointer would require.
Vec4 Load(const float* p) {
    Vec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Power series for the Kaiser window, each term being the last times (x / 2k) squared. At x = 8
// the terms grow up to k = 3 and shrink after k = 4, so the break comes only once the rest is
// negligible.
double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 32; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-12) break;
    }
    return sum;
}

} // namespace

SampleBuffer Resampler::Process(const float* input, std::int64_t frames, int channels, int inRate,
                                int outRate) {
    if (frames <= 0 || channels <= 0 || inRate <= 0 || outRate <= 0) return {};
    const std::int64_t outFrames = (frames * outRate + inRate / 2) / inRate;
    SampleBuffer output(static_cast<size_t>(outFrames * channels));
    // Equal rates skip the filter, whose cutoff below Nyquist would alter the samples.
    if (inRate == outRate) {
        std::copy(input, input + frames * channels, output.begin());
        return output;
    }

    // Output j sits at input position j x step / phases; with the rates reduced that is an exact fraction.
    const std::int64_t g = std::gcd(inRate, outRate);
    // 44100 to 48000 gives g = 300, step 147 and 160 phases: output 2 sits at 294 / 160, which is
    // input frame 1, phase 134.
    const std::int64_t step = inRate / g;
    const std::int64_t exactPhases = outRate / g;
    const std::int64_t phases = std::min(exactPhases, kMaxPhases);
    // When the rate goes down, the cutoff follows the new Nyquist and the kernel widens to match:
    // 48000 to 24000 gives scale 0.5, half 16 and 32 taps.
    const double scale = std::min(1.0, static_cast<double>(outRate) / inRate);
    const double cutoff = 0.95 * scale;
    const int half = static_cast<int>(std::ceil(kZeroCrossings / scale));
    const int taps = 2 * half;

    std::vector<float> table(static_cast<size_t>(phases * taps));
    const double i0Beta = BesselI0(kKaiserBeta);
    for (std::int64_t p = 0; p < phases; ++p) {
        const double frac = static_cast<double>(p) / phases;
        float* h = &table[static_cast<size_t>(p * taps)];
        double sum = 0;
        for (int k = 0; k < taps; ++k) {
            const double x = k - half + 1 - frac;
            const double r = x / half;
            double w = std::abs(r) < 1 ? BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / i0Beta : 0.0;
            double s =
                x == 0 ? 1.0 : std::sin(std::numbers::pi * cutoff * x) / (std::numbers::pi * cutoff * x);
            h[k] = static_cast<float>(cutoff * s * w);
            sum += h[k];
        }
        // Each row is made to sum to 1, so a constant input keeps its level whatever the phase.
        for (int k = 0; k < taps; ++k)
            h[k] = static_cast<float>(h[k] / sum);
    }

    // Taps padded to whole vectors; for stereo each tap is doubled so interleaved frames multiply directly.
    const int padded = (taps + 3) / 4 * 4;
    const int lanes = channels == 2 ? 2 * padded : padded;
    std::vector<float> wide(static_cast<size_t>(phases * lanes), 0.0f);
    for (std::int64_t p = 0; p < phases; ++p)
        for (int k = 0; k < taps; ++k) {
            float h = table[static_cast<size_t>(p * taps + k)];
            if (channels == 2) {
                wide[static_cast<size_t>(p * lanes + 2 * k)] = h;
                wide[static_cast<size_t>(p * lanes + 2 * k + 1)] = h;
            } else {
                wide[static_cast<size_t>(p * lanes + k)] = h;
            }
        }

    ParallelRanges(outFrames, 1 << 16, [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t j = from; j < to; ++j) {
            std::int64_t base = (j * step) / exactPhases;
            std::int64_t phase = (j * step) % exactPhases;
            // Rounding to the nearest stored row can reach the next input frame: of 44101 exact
            // phases, 44100 becomes row 4096, which is row 0 one frame on.
            if (phases != exactPhases) {
                phase = (phase * phases + exactPhases / 2) / exactPhases;
                if (phase == phases) {
                    phase = 0;
                    ++base;
                }
            }
            const std::int64_t first = base - half + 1;
            float* out = &output[static_cast<size_t>(j * channels)];
            // Tested with padded rather than taps, since the vector loop also reads the frames
            // under the zero weights: 18 taps read 20 frames.
            if ((channels == 1 || channels == 2) && first >= 0 && first + padded <= frames) {
                const float* in = input + first * channels;
                const float* h = &wide[static_cast<size_t>(phase * lanes)];
                Vec4 acc = {0, 0, 0, 0};
                for (int k = 0; k < lanes; k += 4)
                    acc += Load(in + k) * Load(h + k);
                if (channels == 2) {
                    out[0] = acc[0] + acc[2];
                    out[1] = acc[1] + acc[3];
                } else {
                    out[0] = acc[0] + acc[1] + acc[2] + acc[3];
                }
                continue;
            }
            // Near the ends the kernel reaches past the input, which counts as silence.
            const float* h = &table[static_cast<size_t>(phase * taps)];
            for (int c = 0; c < channels; ++c) {
                float acc = 0;
                for (int k = 0; k < taps; ++k) {
                    std::int64_t i = first + k;
                    if (i >= 0 && i < frames) acc += input[i * channels + c] * h[k];
                }
                out[c] = acc;
            }
        }
    });
    return output;
}

} // namespace engine
