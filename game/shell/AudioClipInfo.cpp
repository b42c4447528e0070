/*
 * Loads the clip by Name on first use and keeps it; after a null result the next call tries again.
 */
#include "game/shell/AudioClipInfo.h"

#include "game/shell/SoundClipLoader.h"

namespace TernGameLibs {

const std::shared_ptr<const engine::AudioClip>& AudioClipInfo::Clip() {
    if (!m_clip) m_clip = SoundClipLoader::Load(Name);
    return m_clip;
}

} // namespace TernGameLibs
