#pragma once
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// Band-limited sample-rate conversion (windowed sinc, polyphase). Linear phase and centred: output frame j is
// the input at time j / outRate exactly, so a sound keeps its place in time through the conversion.
class Resampler {
public:
    // Interleaved in, interleaved out, same channel count; round(frames x outRate / inRate) frames out.
    static SampleBuffer Process(const float* input, std::int64_t frames, int channels, int inRate,
                                int outRate);
};

} // namespace engine
