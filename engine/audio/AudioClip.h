#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Leaves new elements uninitialised, so a buffer that is about to be filled (decoding, resampling) is not
// first written with zeros: for a song that is tens of megabytes of memory traffic saved.
template <class T> struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;
    UninitializedAllocator() = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Interleaved 32-bit float samples.
using SampleBuffer = std::vector<float, UninitializedAllocator<float>>;

// Decoded PCM, interleaved 32-bit float. Immutable once made, so the mixer thread can read it while the game
// thread holds the same clip.
class AudioClip {
public:
    // Null (and a log line) when the format is unusable: no name check, but channels 1 or 2, a positive
    // frequency and a whole number of frames.
    static std::shared_ptr<AudioClip> Create(std::string name, SampleBuffer samples, int channels,
                                             int frequency);

    const std::string& GetName() const { return m_name; }
    int GetChannels() const { return m_channels; }
    int GetFrequency() const { return m_frequency; }
    // Length in frames (one sample per channel).
    std::int64_t GetFrames() const { return m_frames; }
    double GetLength() const { return static_cast<double>(m_frames) / m_frequency; }
    const SampleBuffer& GetData() const { return m_samples; }
    // A sample of one channel; a mono clip answers every channel.
    float Sample(std::int64_t frame, int channel) const {
        return m_samples[static_cast<size_t>(frame * m_channels + (channel < m_channels ? channel : 0))];
    }

private:
    AudioClip() = default;

    std::string m_name;
    SampleBuffer m_samples;
    int m_channels = 0;
    int m_frequency = 0;
    std::int64_t m_frames = 0;
};

} // namespace engine
