#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Spectrum.h"
#include "engine/core/Component.h"

namespace engine {

// A playback channel on a device: one clip at a time, a position, looping and a volume. A component, so scene
// objects carry their sources; it also works on its own. Game thread only; every call takes the mixer's lock
// for a moment. Disabling or destroying it stops the sound.
class AudioSource : public Component {
public:
    // On the current device.
    AudioSource();
    explicit AudioSource(AudioDevice& device);
    ~AudioSource() override;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Makes "AudioSource" available to templates ("loop", "volume").
    static void RegisterComponents();
    void Fields(FieldVisitor& v) override;
    void OnDisable() override { Stop(); }

    // Stops and rewinds; null empties the channel.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> GetClip() const;

    // The position being heard, in seconds of the clip. Setting rounds to the nearest frame and clamps to
    // the clip; without a clip it stays 0.
    void SetTime(double seconds);
    double GetTime() const;
    void SetTimeSamples(std::int64_t frame);
    std::int64_t GetTimeSamples() const;

    void SetLoop(bool loop);
    bool GetLoop() const;
    // Clamped to 0..1.
    void SetVolume(float volume);
    float GetVolume() const;
    // A level under the volume, clamped to 0..1: what a player's volume setting sets, while fades move the
    // volume.
    void SetGain(float gain);
    float GetGain() const;

    // Plays from the current position (0 after Stop or the end of the clip, where it was after Pause).
    void Play();
    // Stops where it is heard; Play resumes there.
    void Pause();
    // Stops and rewinds to 0.
    void Stop();
    bool IsPlaying() const;
    // Whether the position since the last seek or start has reached the speaker yet; until then GetTime
    // holds at the position set.
    bool IsHeardSinceSeek() const;
    // Seconds of the clip heard per second of the device's clock while playing: its output's real pace,
    // which a device's buffer callbacks show may differ from the nominal rate (1 without such a clock).
    double GetPace() const;
    // Seconds of output mixed but not yet heard: how long a position set now takes to be heard.
    double GetLatency() const;

    // Magnitudes of `bands` frequency bands over the 2 x bands frames just heard on one output channel, with
    // the source's volume. Not playing: all zeros. A band count that is not a power of two from 64 to 8192
    // or a channel the device lacks gives nothing and a log line.
    std::vector<float> GetSpectrumData(int bands, int channel, FftWindow window) const;

private:
    std::shared_ptr<Mixer> m_mixer;
    std::shared_ptr<Mixer::Voice> m_voice;
    mutable std::unique_ptr<Spectrum> m_spectrum;
};

} // namespace engine
