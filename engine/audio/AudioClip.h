#pragma once
#include <cstdint>
#include <functional>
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

// A decoder over a streamed clip's source, one for each channel playing it: frames come out in order from
// where it was last sought.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // The next Read starts exactly at `frame`. False when the source cannot get there.
    virtual bool Seek(std::int64_t frame) = 0;
    // Up to `frames` frames, interleaved, into out; fewer only at the end of the audio or where it is
    // damaged.
    virtual std::int64_t Read(float* out, std::int64_t frames) = 0;
};

// Audio as the sources play it. Either decoded PCM, interleaved 32-bit float, for short sounds; or streamed:
// a record of the format and length that opens a decoder for each channel that plays it, so a song's PCM
// exists only around the play position of a channel playing it. Immutable once made, so the mixer thread can
// read it while the game thread holds the same clip.
class AudioClip {
public:
    using StreamOpener = std::function<std::unique_ptr<AudioStream>()>;

    // Null (and a log line) when the format is unusable: no name check, but channels 1 or 2, a positive
    // frequency and a whole number of frames.
    static std::shared_ptr<AudioClip> Create(std::string name, SampleBuffer samples, int channels,
                                             int frequency);
    // A streamed clip of `frames` frames; `open` gives a fresh decoder at frame 0, or null (and its own log
    // line) when the source cannot be read. Null when the format is unusable.
    static std::shared_ptr<AudioClip> CreateStreamed(std::string name, std::int64_t frames, int channels,
                                                     int frequency, StreamOpener open);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Bytes of decoded PCM alive in the process now: decoded clips and the windows of channels streaming.
    static std::int64_t DecodedBytes();

    bool IsStreamed() const { return static_cast<bool>(m_open); }
    // Null for a decoded clip.
    std::unique_ptr<AudioStream> OpenStream() const { return m_open ? m_open() : nullptr; }

    const std::string& GetName() const { return m_name; }
    int GetChannels() const { return m_channels; }
    int GetFrequency() const { return m_frequency; }
    // Length in frames (one sample per channel).
    std::int64_t GetFrames() const { return m_frames; }
    double GetLength() const { return static_cast<double>(m_frames) / m_frequency; }
    // Decoded clips only: a streamed clip holds no samples.
    const SampleBuffer& GetData() const { return m_samples; }
    // A sample of one channel of a decoded clip; a mono clip answers every channel.
    float Sample(std::int64_t frame, int channel) const {
        return m_samples[static_cast<size_t>(frame * m_channels + (channel < m_channels ? channel : 0))];
    }

private:
    friend class StreamBuffer;
    AudioClip() = default;
    static void CountDecoded(std::int64_t bytes);

    std::string m_name;
    SampleBuffer m_samples;
    int m_channels = 0;
    int m_frequency = 0;
    std::int64_t m_frames = 0;
    StreamOpener m_open;
};

} // namespace engine
