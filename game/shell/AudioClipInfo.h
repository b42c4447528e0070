#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace TernGameLibs {

// A clip the sound player loaded by name at run time; the clip is fetched again by name if it is not held.
class AudioClipInfo {
public:
    AudioClipInfo() = default;
    AudioClipInfo(std::string name, std::shared_ptr<const engine::AudioClip> clip)
        : Name(std::move(name)), m_clip(std::move(clip)) {}

    std::string Name;
    const std::shared_ptr<const engine::AudioClip>& Clip();

private:
    std::shared_ptr<const engine::AudioClip> m_clip;
};

} // namespace TernGameLibs
