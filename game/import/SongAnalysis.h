#pragma once
#include <vector>

#include "game/import/AudioFileReader.h"

namespace TernGames {

// Per-frame features of a song (one frame a hop of about 11.6 ms): onset strength and loudness, and the
// pitch where the sound has one. The spectra and pitch come from aubio.
struct SongFeatures {
    double frameRate = 0; // frames per second
    double seconds = 0;   // length of the audio
    std::vector<float> onset;  // spectral flux over the whole spectrum
    std::vector<float> low;    // the flux below 150 Hz: kick drums, bass
    std::vector<float> mid;    // the flux from 150 Hz to 3 kHz: snares, claps, most instruments' attacks
    std::vector<float> energy; // RMS of the frame's samples
    std::vector<float> pitch;  // Hz, 0 where no confident pitch
    // Seconds from the start of the audio to the sound that frame i's onset value answers.
    double FrameTime(double frame) const;
    double latency = 0;
};

class SongAnalysis {
public:
    // Empty features when the audio is empty or aubio cannot be set up.
    static SongFeatures Analyze(const MonoAudio& audio);
};

} // namespace TernGames
