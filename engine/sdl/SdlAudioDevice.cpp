#include "engine/sdl/SdlAudioDevice.h"

#include <cstdio>
#include <optional>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <string>

#include "engine/core/Log.h"

namespace engine {

SdlAudioDevice::SdlAudioDevice(int frequency, int channels) : AudioDevice(frequency, channels) {}

namespace {

// The sound libraries under SDL write their own complaints to stderr while drivers are probed (no sound
// card: "Unknown PCM default"); the terminal is for results, so they are held back while the device opens.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

SDL_AudioDeviceID OpenOutput(SDL_AudioSpec& want, SDL_AudioSpec& have) {
    // No changes allowed: SDL converts to whatever the hardware wants, so the mixer's rate is the one asked.
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

} // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(int frequency, int bufferFrames) {
    std::optional<QuietStderr> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        Log::Error(std::string("SdlAudioDevice: no audio: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(frequency, 2));
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    device->m_device = OpenOutput(want, have);
    if (device->m_device == 0) {
        // No sound card: SDL's silent device keeps the music's clock running, so the game plays on the same.
        const std::string why = SDL_GetError();
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") == 0) device->m_device = OpenOutput(want, have);
        quiet.reset();
        if (device->m_device == 0) {
            Log::Error("SdlAudioDevice: cannot open the output: " + why);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        Log::Error("SdlAudioDevice: no sound output (" + why + "); playing on the silent dummy device");
    }
    quiet.reset();
    device->m_bufferFrames = have.samples;
    // While a callback fills one buffer the device is still playing the one before it. The clock is the one
    // the game's frame loop runs by, so the pace measured against it is the pace the game must follow.
    device->m_mixer->SetClock(
        [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        },
        have.samples);
    Log::Info("SdlAudioDevice: " + std::to_string(have.freq) + " Hz, " + std::to_string(have.samples) +
              "-frame buffer on " + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
    SDL_PauseAudioDevice(device->m_device, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (m_device != 0) {
        // Closing waits for a running callback, so the mixer is not used after this.
        SDL_CloseAudioDevice(m_device);
        m_mixer->SetClock(nullptr);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    const int frames = bytes / static_cast<int>(sizeof(float) * 2);
    device->m_mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

} // namespace engine
