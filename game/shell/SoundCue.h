#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace TernGameLibs {

// A designer's sound: a name and the clips one of which plays, chosen at random.
struct SoundCue {
    std::string Name;
    std::vector<std::shared_ptr<const engine::AudioClip>> Sounds{nullptr};
};

} // namespace TernGameLibs
