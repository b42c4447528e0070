/*
 * Gives each device its mixer, derives the output clock from the mixer's counters and finds the
 * device in use.
 */
#include "engine/audio/AudioDevice.h"

#include <atomic>

#include "engine/audio/NullAudioDevice.h"
#include "engine/core/World.h"

namespace engine {
namespace {

std::atomic<AudioDevice*> g_current{nullptr};

} // namespace

AudioDevice::AudioDevice(int frequency, int channels)
    : m_mixer(std::make_shared<Mixer>(frequency, channels)) {}

AudioDevice::~AudioDevice() {
    AudioDevice* self = this;
    // Clears the pointer only if it still names this device, so a replacement set meanwhile stays.
    g_current.compare_exchange_strong(self, nullptr);
}

double AudioDevice::GetOutputTime() const {
    // Both counters are read under one lock; 48000 mixed and 4800 pending at 48000 Hz give 0.9 s.
    auto lock = m_mixer->Lock();
    return (static_cast<double>(m_mixer->GetMixedFrames()) - m_mixer->PendingFrames()) /
           m_mixer->GetFrequency();
}

AudioDevice& AudioDevice::Current() {
    if (World* w = World::Current())
        if (AudioDevice* own = w->FindService<AudioDevice>()) return *own;
    if (AudioDevice* d = g_current.load()) return *d;
    static NullAudioDevice fallback;
    return fallback;
}

AudioDevice* AudioDevice::SetCurrent(AudioDevice* device) {
    return g_current.exchange(device);
}

} // namespace engine
