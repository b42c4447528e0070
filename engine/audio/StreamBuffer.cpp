/*
 * Serves a stream's PCM from one flat array, so callers can read a run of frames without wrapping
 * around. Fetch alone moves the window, by seeking, decoding and shifting old frames out; Held
 * only looks up what Fetch left. The whole array is reported to AudioClip's decoded count for the
 * object's lifetime.
 */
#include "engine/audio/StreamBuffer.h"

#include <algorithm>
#include <cstring>

namespace engine {

StreamBuffer::StreamBuffer(std::unique_ptr<AudioStream> stream, int channels)
    : m_stream(std::move(stream)), m_channels(std::clamp(channels, 1, 2)),
      m_pcm(static_cast<size_t>(kCapacityFrames * m_channels)) {
    AudioClip::CountDecoded(static_cast<std::int64_t>(m_pcm.size() * sizeof(float)));
}

StreamBuffer::~StreamBuffer() {
    AudioClip::CountDecoded(-static_cast<std::int64_t>(m_pcm.size() * sizeof(float)));
}

const float* StreamBuffer::Fetch(std::int64_t frame, std::int64_t want, std::int64_t& count) {
    count = 0;
    want = std::min(want, kMaxFetchFrames);
    if (!m_stream || want <= 0 || frame < 0) return nullptr;
    // A frame exactly at the end of the window is next in line and needs no seek.
    if (frame < m_start || frame > m_start + m_count) {
        m_start = frame;
        m_count = 0;
        m_ended = !m_stream->Seek(frame);
    }
    while (!m_ended && frame + want > m_start + m_count) {
        if (m_count + kBlockFrames > kCapacityFrames) {
            // Drop what lies further back than the history the spectrum reads.
            const std::int64_t drop = std::max<std::int64_t>(0, frame - kHistoryFrames - m_start);
            // Moving the kept frames leaves room for a whole block: with 45056 held from 0 and
            // frame 40000, 7232 are dropped and 37824 stay.
            std::memmove(m_pcm.data(), m_pcm.data() + drop * m_channels,
                         static_cast<size_t>((m_count - drop) * m_channels) * sizeof(float));
            m_start += drop;
            m_count -= drop;
        }
        const std::int64_t got = m_stream->Read(m_pcm.data() + m_count * m_channels, kBlockFrames);
        if (got < kBlockFrames) m_ended = true;
        m_count += std::clamp<std::int64_t>(got, 0, kBlockFrames);
    }
    count = std::min(want, m_start + m_count - frame);
    if (count <= 0) {
        count = 0;
        return nullptr;
    }
    return m_pcm.data() + (frame - m_start) * m_channels;
}

const float* StreamBuffer::Held(std::int64_t frame) const {
    if (frame < m_start || frame >= m_start + m_count) return nullptr;
    return m_pcm.data() + (frame - m_start) * m_channels;
}

} // namespace engine
