/*
 * Builds clips in two forms, decoded samples or an opener for a stream, and keeps a process-wide
 * total of decoded bytes. Both factories check the format and return null after logging. Create
 * adds its samples to the total and the destructor takes them off again.
 */
#include "engine/audio/AudioClip.h"

#include <atomic>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::atomic<std::int64_t> g_decodedBytes{0};

} // namespace

AudioClip::~AudioClip() {
    // Cast before negating, as size_t would wrap. A streamed clip has no samples and subtracts 0.
    CountDecoded(-static_cast<std::int64_t>(m_samples.size() * sizeof(float)));
}

std::int64_t AudioClip::DecodedBytes() {
    return g_decodedBytes.load();
}

void AudioClip::CountDecoded(std::int64_t bytes) {
    g_decodedBytes += bytes;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, SampleBuffer samples, int channels,
                                             int frequency) {
    // The channel check comes first, so the remainder never divides by zero.
    if (channels < 1 || channels > 2 || frequency <= 0 ||
        samples.size() % static_cast<size_t>(channels) != 0) {
        Log::Error("AudioClip: unusable format for \"" + name + "\": " + std::to_string(channels) +
                   " channels, " + std::to_string(frequency) + " Hz, " + std::to_string(samples.size()) +
                   " samples");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_name = std::move(name);
    clip->m_channels = channels;
    clip->m_frequency = frequency;
    // Counted before the move empties samples: 88200 stereo samples are 44100 frames and add
    // 352800 bytes below.
    clip->m_frames = static_cast<std::int64_t>(samples.size() / static_cast<size_t>(channels));
    clip->m_samples = std::move(samples);
    CountDecoded(static_cast<std::int64_t>(clip->m_samples.size() * sizeof(float)));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateStreamed(std::string name, std::int64_t frames, int channels,
                                                     int frequency, StreamOpener open) {
    // IsStreamed tests m_open, so a clip with an empty opener would pass for a decoded one.
    if (channels < 1 || channels > 2 || frequency <= 0 || frames < 0 || !open) {
        Log::Error("AudioClip: unusable stream for \"" + name + "\": " + std::to_string(channels) +
                   " channels, " + std::to_string(frequency) + " Hz, " + std::to_string(frames) + " frames");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_name = std::move(name);
    clip->m_channels = channels;
    clip->m_frequency = frequency;
    clip->m_frames = frames;
    clip->m_open = std::move(open);
    return clip;
}

} // namespace engine
