/*
 * Builds small in-memory clips for the audio tests: a sine with the same signal on every channel,
 * and a constant level whose mixed output is easy to work out.
 */
#pragma once
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::testing {

inline std::shared_ptr<AudioClip> SineClip(double hz, double seconds, int rate = 44100,
                                           float amplitude = 0.5f, int channels = 1) {
    // Rounds because a product just below a whole number would lose a frame if it were truncated.
    auto frames = static_cast<size_t>(std::llround(seconds * rate));
    SampleBuffer pcm(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                amplitude *
                static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return AudioClip::Create("sine", std::move(pcm), channels, rate);
}

// Takes channels before rate, while SineClip takes rate first; both are ints, so swapped arguments
// still compile.
inline std::shared_ptr<AudioClip> ConstantClip(float value, size_t frames, int channels = 1,
                                               int rate = 44100) {
    return AudioClip::Create("constant", SampleBuffer(frames * static_cast<size_t>(channels), value),
                             channels, rate);
}

} // namespace engine::testing
