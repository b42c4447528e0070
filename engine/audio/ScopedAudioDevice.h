#pragma once
#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/ScopedService.h"

namespace engine {

// An output device for one scope (tests): a silent one unless given one, which the caller may advance.
class ScopedAudioDevice : public ScopedCurrent<AudioDevice, &AudioDevice::SetCurrent> {
public:
    ScopedAudioDevice() : ScopedCurrent(std::make_shared<NullAudioDevice>()) {}
    explicit ScopedAudioDevice(AudioDevice& device) : ScopedCurrent(device) {}
};

} // namespace engine
