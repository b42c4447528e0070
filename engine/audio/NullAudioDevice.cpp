#include "engine/audio/NullAudioDevice.h"

#include <cmath>
#include <cstdint>

namespace engine {
namespace {

constexpr int kBlockFrames = 1024;

} // namespace

NullAudioDevice::NullAudioDevice(int frequency, int channels) : AudioDevice(frequency, channels) {}

void NullAudioDevice::Advance(double seconds) {
    if (!(seconds > 0)) return;
    m_carry += seconds * GetFrequency();
    // The small bias keeps sums like 60 x (1/60 s) from landing one frame short.
    auto frames = static_cast<std::int64_t>(std::floor(m_carry + 1e-6));
    m_carry -= static_cast<double>(frames);
    if (m_carry < 0) m_carry = 0;
    while (frames > 0) {
        int n = static_cast<int>(frames < kBlockFrames ? frames : kBlockFrames);
        m_buffer.resize(static_cast<size_t>(n) * GetChannels());
        m_mixer->Mix(m_buffer.data(), n);
        frames -= n;
    }
}

} // namespace engine
