#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioDevice.h"

namespace engine {

// The sound card through SDL2. SDL's audio thread calls back for every buffer and the mixer fills it there;
// the game thread only touches voices under the mixer's short lock. The heard position allows for the buffer
// that is mixed but still playing, so the music's clock is the speaker's.
class SdlAudioDevice : public AudioDevice {
public:
    // Opens the default output as float stereo at `frequency` (SDL converts if the hardware differs). Null
    // and a log line when there is no usable output.
    static std::unique_ptr<SdlAudioDevice> Open(int frequency = 44100, int bufferFrames = 512);
    ~SdlAudioDevice() override;

    int GetBufferFrames() const { return m_bufferFrames; }

private:
    SdlAudioDevice(int frequency, int channels);
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t m_device = 0;
    int m_bufferFrames = 0;
};

} // namespace engine
