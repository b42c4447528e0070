#pragma once
#include <cstdint>
#include <vector>

#include "tools/songgen/Instrument.h"

namespace songgen {

// Where rendered notes meet: a dry and a reverb bus, panned, then levelled and gently limited so every song
// and effect comes out about equally loud and never clips.
class MasterBus {
public:
    MasterBus(std::int64_t frames, int rate);

    // Adds a note rendered at full velocity at its start (rounded to the nearest frame), scaled by its
    // velocity.
    void Add(const std::vector<float>& mono, const NoteEvent& note);
    // The finished interleaved stereo, fading out over the last part of the tail.
    std::vector<float> Finish(double tailSeconds);

private:
    std::int64_t m_frames;
    int m_rate;
    std::vector<float> m_dry;
    std::vector<float> m_send;
};

} // namespace songgen
