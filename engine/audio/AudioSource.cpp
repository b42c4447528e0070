/*
 * Turns playback calls into edits of one mixer voice, which Mixer::Mix plays under the same mutex.
 * The voice is registered at construction and removed at destruction. Position queries ask the
 * mixer for the frame being heard, which trails the next frame to mix by what the device still
 * holds. Calls that move the position also zero mixedSinceSeek, which tells the mixer how much of
 * that backlog belongs to the new position.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace engine {

AudioSource::AudioSource() : AudioSource(AudioDevice::Current()) {}

// The shared pointer keeps the mixer alive for the destructor even if the device goes first;
// m_mixer is declared ahead of m_voice, so it is set before AddVoice runs.
AudioSource::AudioSource(AudioDevice& device) : m_mixer(device.GetMixer()), m_voice(m_mixer->AddVoice()) {}

AudioSource::~AudioSource() {
    m_mixer->RemoveVoice(m_voice);
}

void AudioSource::RegisterComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
}

// The locals start from the live values, and the setters run only in Read mode, so a loaded volume
// is clamped too.
void AudioSource::Fields(FieldVisitor& v) {
    bool loop = GetLoop();
    float volume = GetVolume();
    v("loop", loop);
    v("volume", volume);
    if (v.GetMode() == FieldVisitor::Mode::Read) {
        SetLoop(loop);
        SetVolume(volume);
    }
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    // The decoder opens outside the mixer's lock, and the one it replaces closes outside it too.
    std::unique_ptr<StreamBuffer> stream;
    if (clip && clip->IsStreamed())
        stream = std::make_unique<StreamBuffer>(clip->OpenStream(), clip->GetChannels());
    auto lock = m_mixer->Lock();
    // After the swap the local holds the old window; being declared before the lock, it is
    // destroyed after the lock is released.
    std::swap(m_voice->stream, stream);
    m_voice->clip = std::move(clip);
    m_voice->playing = false;
    m_voice->frame = 0;
    m_voice->fraction = 0;
    m_voice->mixedSinceSeek = 0;
}

std::shared_ptr<const AudioClip> AudioSource::GetClip() const {
    auto lock = m_mixer->Lock();
    return m_voice->clip;
}

void AudioSource::SetTime(double seconds) {
    auto lock = m_mixer->Lock();
    if (!m_voice->clip) return;
    // At 44100 Hz, 0.5 s becomes frame 22050. NaN and infinity go to frame 0. The clamp below
    // admits the clip's length itself, a position from which Play rewinds.
    double frame = std::isfinite(seconds) ? std::round(seconds * m_voice->clip->GetFrequency()) : 0.0;
    m_voice->frame =
        std::clamp(static_cast<std::int64_t>(frame), std::int64_t{0}, m_voice->clip->GetFrames());
    m_voice->fraction = 0;
    // With the count at 0, HeardFrame returns the stored position without subtracting pending
    // output, so GetTime reads it back at once.
    m_voice->mixedSinceSeek = 0;
}

double AudioSource::GetTime() const {
    auto lock = m_mixer->Lock();
    if (!m_voice->clip) return 0;
    return m_mixer->HeardFrame(*m_voice) / m_voice->clip->GetFrequency();
}

void AudioSource::SetTimeSamples(std::int64_t frame) {
    auto lock = m_mixer->Lock();
    if (!m_voice->clip) return;
    m_voice->frame = std::clamp(frame, std::int64_t{0}, m_voice->clip->GetFrames());
    m_voice->fraction = 0;
    m_voice->mixedSinceSeek = 0;
}

std::int64_t AudioSource::GetTimeSamples() const {
    auto lock = m_mixer->Lock();
    if (!m_voice->clip) return 0;
    return static_cast<std::int64_t>(std::floor(m_mixer->HeardFrame(*m_voice)));
}

void AudioSource::SetLoop(bool loop) {
    auto lock = m_mixer->Lock();
    m_voice->loop = loop;
}

bool AudioSource::GetLoop() const {
    auto lock = m_mixer->Lock();
    return m_voice->loop;
}

void AudioSource::SetVolume(float volume) {
    auto lock = m_mixer->Lock();
    // std::clamp would let NaN through, since comparisons with it are false, and it would then
    // spread into the mixed output.
    m_voice->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

float AudioSource::GetVolume() const {
    auto lock = m_mixer->Lock();
    return m_voice->volume;
}

void AudioSource::SetGain(float gain) {
    auto lock = m_mixer->Lock();
    m_voice->gain = std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f);
}

float AudioSource::GetGain() const {
    auto lock = m_mixer->Lock();
    return m_voice->gain;
}

void AudioSource::Play() {
    auto lock = m_mixer->Lock();
    if (!m_voice->clip || m_voice->playing) return;
    if (m_voice->frame >= m_voice->clip->GetFrames()) m_voice->frame = 0;
    m_voice->playing = true;
    m_voice->appliedGain = -1;
    m_voice->mixedSinceSeek = 0;
}

void AudioSource::Pause() {
    auto lock = m_mixer->Lock();
    // What the device still holds is dropped from the position: play resumes where it was heard.
    if (m_voice->playing && m_voice->clip) {
        // Must come before mixedSinceSeek is cleared, as HeardFrame needs it: at equal rates,
        // frame 1000 with 200 pending frames, all mixed since the seek, gives 800. A non-zero
        // fraction sends even a same-rate clip through MixVoice's interpolating path.
        const double at = m_mixer->HeardFrame(*m_voice);
        m_voice->frame = static_cast<std::int64_t>(std::floor(at));
        m_voice->fraction = at - std::floor(at);
    }
    m_voice->playing = false;
    m_voice->mixedSinceSeek = 0;
}

void AudioSource::Stop() {
    auto lock = m_mixer->Lock();
    m_voice->playing = false;
    m_voice->frame = 0;
    m_voice->fraction = 0;
    m_voice->mixedSinceSeek = 0;
}

bool AudioSource::IsPlaying() const {
    auto lock = m_mixer->Lock();
    return m_voice->playing;
}

bool AudioSource::IsHeardSinceSeek() const {
    auto lock = m_mixer->Lock();
    return m_mixer->IsHeardSinceSeek(*m_voice);
}

double AudioSource::GetPace() const {
    auto lock = m_mixer->Lock();
    return m_mixer->HeardPace();
}

double AudioSource::GetLatency() const {
    auto lock = m_mixer->Lock();
    return m_mixer->PendingFrames() / m_mixer->GetFrequency();
}

std::vector<float> AudioSource::GetSpectrumData(int bands, int channel, FftWindow window) const {
    if (!Spectrum::IsValidSize(bands)) {
        Log::Warn("AudioSource: spectrum needs a power of two from 64 to 8192 bands, got " +
                  std::to_string(bands));
        return {};
    }
    if (channel < 0 || channel >= m_mixer->GetChannels()) {
        Log::Warn("AudioSource: spectrum of channel " + std::to_string(channel) + " of a " +
                  std::to_string(m_mixer->GetChannels()) + "-channel output");
        return {};
    }
    const std::int64_t count = 2 * static_cast<std::int64_t>(bands);
    std::vector<float> block(static_cast<size_t>(count), 0.0f);
    {
        auto lock = m_mixer->Lock();
        const Mixer::Voice& v = *m_voice;
        if (!v.playing || !v.clip) return std::vector<float>(static_cast<size_t>(bands), 0.0f);
        const AudioClip& clip = *v.clip;
        const std::int64_t end = static_cast<std::int64_t>(std::floor(m_mixer->HeardFrame(v)));
        const std::int64_t length = clip.GetFrames();
        const int inCh = clip.GetChannels();
        for (std::int64_t i = 0; i < count; ++i) {
            // The end is exclusive: with 64 bands and end at 1000, f runs from 872 to 999.
            std::int64_t f = end - count + i;
            if (f < 0) {
                if (!v.loop) continue;
                // The % operator keeps a negative sign, hence the second step: frame -28 of a
                // looping 1000-frame clip becomes 972, the tail of the previous pass.
                f = ((f % length) + length) % length;
            }
            if (f >= length) continue;
            // A streamed clip answers from what its window still holds of the frames just heard.
            if (v.stream) {
                // Frames the window does not hold stay zero. Only volume scales the samples, not
                // gain or listener volume, so those two leave the spectrum unchanged.
                if (const float* p = v.stream->Held(f))
                    block[static_cast<size_t>(i)] = p[channel < inCh ? channel : 0] * v.volume;
            } else if (!clip.IsStreamed()) {
                block[static_cast<size_t>(i)] = clip.Sample(f, channel) * v.volume;
            }
        }
    }
    // Made on first use and kept for later calls. The lock is already released here, so the
    // transform does not hold up mixing.
    if (!m_spectrum) m_spectrum = std::make_unique<Spectrum>();
    return m_spectrum->Compute(block, bands, window);
}

} // namespace engine
