#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, SampleBuffer samples, int channels,
                                             int frequency) {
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
    clip->m_frames = static_cast<std::int64_t>(samples.size() / static_cast<size_t>(channels));
    clip->m_samples = std::move(samples);
    return clip;
}

} // namespace engine
