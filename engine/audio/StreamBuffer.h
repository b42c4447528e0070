#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace engine {

// The decoded frames of a streamed clip around one channel's play position: decoding runs ahead of the
// position a block at a time, and a short history behind it stays for the spectrum; nothing else of the
// song is held. A position that is neither held nor next in line is reached by an exact seek. Used by the
// mixer under its lock.
class StreamBuffer {
public:
    static constexpr std::int64_t kBlockFrames = 4096;
    // Behind the position: the spectrum's largest block plus what a device's buffer still has to play.
    static constexpr std::int64_t kHistoryFrames = 1 << 15;
    // The most frames one Fetch hands out.
    static constexpr std::int64_t kMaxFetchFrames = 8192;
    static constexpr std::int64_t kCapacityFrames = kHistoryFrames + kMaxFetchFrames + kBlockFrames;

    // A null stream answers nothing, as a clip that ends at once.
    StreamBuffer(std::unique_ptr<AudioStream> stream, int channels);
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Interleaved frames from `frame` on; `count` gets how many follow contiguously (at most want and
    // kMaxFetchFrames), 0 at the end of what decodes. The pointer holds until the next Fetch.
    const float* Fetch(std::int64_t frame, std::int64_t want, std::int64_t& count);
    // A frame still held, or null.
    const float* Held(std::int64_t frame) const;

    // Frames of PCM held now, never more than kCapacityFrames.
    std::int64_t HeldFrames() const { return m_count; }

private:
    std::unique_ptr<AudioStream> m_stream;
    int m_channels;
    SampleBuffer m_pcm;
    std::int64_t m_start = 0; // clip frame of m_pcm's first frame
    std::int64_t m_count = 0; // frames held; the decoder stands at m_start + m_count
    bool m_ended = false;     // the decoder gave less than asked: nothing more from here on
};

} // namespace engine
