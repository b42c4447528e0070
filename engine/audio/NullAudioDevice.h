#pragma once
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

// A device without sound hardware: it mixes (into nothing) exactly as many frames as the game clock says
// have passed, so positions, ends of clips and spectra behave as in the game, deterministically.
class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(int frequency = 44100, int channels = 2);

    // Called by the frame loop with the frame's game time. Fractions of a frame carry over.
    void Advance(double seconds);

    // The last frames mixed (interleaved), for tests that listen to the output.
    const std::vector<float>& GetLastOutput() const { return m_buffer; }

private:
    double m_carry = 0;
    std::vector<float> m_buffer;
};

} // namespace engine
