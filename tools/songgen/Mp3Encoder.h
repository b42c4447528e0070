#pragma once
#include <cstdint>
#include <vector>

namespace songgen {

// LAME, constant bit rate, with the info tag written into the first frame: it records the encoder delay and
// padding, so a gapless decoder gives back exactly the frames that went in.
class Mp3Encoder {
public:
    // Interleaved float in -1..1. Empty when LAME refuses the settings.
    static std::vector<std::uint8_t> Encode(const std::vector<float>& pcm, int channels, int rate, int kbps);
};

} // namespace songgen
