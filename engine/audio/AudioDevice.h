#pragma once
#include <memory>

#include "engine/audio/Mixer.h"

namespace engine {

// An audio output: a mixer and the clock it is heard by. The app picks one (SDL in the game, the null device
// headless and in tests) and makes it current; audio sources made without a device use the current one.
class AudioDevice {
public:
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    const std::shared_ptr<Mixer>& GetMixer() const { return m_mixer; }
    int GetFrequency() const { return m_mixer->GetFrequency(); }
    int GetChannels() const { return m_mixer->GetChannels(); }

    // The global gain over every source, 0..1.
    void SetListenerVolume(float volume) { m_mixer->SetListenerVolume(volume); }
    float GetListenerVolume() const { return m_mixer->GetListenerVolume(); }

    // Seconds of output heard since the device opened: the audio output clock.
    double GetOutputTime() const;

    // The current world's device (its service), else the one set for the process, else a silent null
    // device that never advances.
    static AudioDevice& Current();
    // The device for code that runs without a world. Null resets to the fallback; a device that is
    // destroyed while current unsets itself.
    // Hands back the one it replaces.
    static AudioDevice* SetCurrent(AudioDevice* device);

protected:
    AudioDevice(int frequency, int channels);

    std::shared_ptr<Mixer> m_mixer;
};

} // namespace engine
