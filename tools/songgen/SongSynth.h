#pragma once
#include <vector>

#include "tools/songgen/ChartBuilder.h"
#include "tools/songgen/Score.h"

namespace songgen {

// Renders a score to interleaved stereo: drums, bass, chords, arpeggio and melody from the patterns, plus the
// score's landing sound exactly on every chart note, so the runner is heard to land on the music.
class SongSynth {
public:
    // Exactly score.LengthFrames(rate) frames.
    static std::vector<float> Render(const Score& score, const std::vector<ChartNote>& chart, int rate);
};

} // namespace songgen
