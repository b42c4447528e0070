#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace TernGameLibs {

// Where the sound player gets its clips. The sound asset manager installs its own loader and its imported
// song's clip; until then clips come from the built-in resources ("Sounds/SoundFX/<name>" and the other
// sound folders: short sounds decoded at the current device's rate, songs streamed from their files while
// they play) and there is no imported clip.
class SoundClipLoader {
public:
    using Loader = std::function<std::shared_ptr<const engine::AudioClip>(const std::string& name)>;
    using DIYSource = std::function<std::shared_ptr<const engine::AudioClip>()>;

    // Null when the name is found nowhere (the loader logs it).
    static std::shared_ptr<const engine::AudioClip> Load(const std::string& name);
    static std::shared_ptr<const engine::AudioClip> LoadDIY();

    // An empty function returns to the built-in default.
    static void SetLoader(Loader loader);
    static void SetDIYSource(DIYSource source);
    // Forgets the built-in loader's clips (and its misses).
    static void ClearCache();

private:
    static std::shared_ptr<const engine::AudioClip> LoadBuiltIn(const std::string& name);
};

} // namespace TernGameLibs
