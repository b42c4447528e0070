#include "game/shell/SoundClipLoader.h"

#include <map>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/core/WorldState.h"
#include "engine/files/Resources.h"
#include "game/shell/GameLog.h"

namespace TernGameLibs {
namespace {

struct State {
    SoundClipLoader::Loader loader;
    SoundClipLoader::DIYSource diy;
    std::map<std::string, std::shared_ptr<const engine::AudioClip>> cache;
};

State& state() {
    static engine::WorldLocal<State> s;
    return *s;
}

// Installed hooks reach into the world that installed them, and cached clips were decoded for its device.
State& changed() {
    return state();
}

// The sound asset manager's folders, in its lookup order.
constexpr const char* kFolders[] = {"Sounds/SoundFX/", "Sounds/Songs/", "Sounds/SoundUI/", "Music/",
                                    "Effect/"};

} // namespace

std::shared_ptr<const engine::AudioClip> SoundClipLoader::Load(const std::string& name) {
    if (state().loader) return state().loader(name);
    return LoadBuiltIn(name);
}

std::shared_ptr<const engine::AudioClip> SoundClipLoader::LoadDIY() {
    return state().diy ? state().diy() : nullptr;
}

void SoundClipLoader::SetLoader(Loader loader) {
    changed().loader = std::move(loader);
}

void SoundClipLoader::SetDIYSource(DIYSource source) {
    changed().diy = std::move(source);
}

void SoundClipLoader::ClearCache() {
    state().cache.clear();
}

std::shared_ptr<const engine::AudioClip> SoundClipLoader::LoadBuiltIn(const std::string& name) {
    if (auto it = state().cache.find(name); it != state().cache.end()) return it->second;
    auto& cache = changed().cache;
    std::shared_ptr<const engine::AudioClip> clip;
    for (const char* folder : kFolders) {
        if (auto path = engine::Resources::FindFile(std::string(folder) + name)) {
            // Songs stream from the file while they play; only short sounds are held decoded.
            clip = engine::Mp3Decoder::OpenFile(path->string(), name,
                                                engine::AudioDevice::Current().GetFrequency());
            if (clip) break;
        }
    }
    // A miss is remembered too, so a name that is not there costs one search.
    if (!clip) GameLog::Warn("Load Sound error: Not Found: <color=magenta>[" + name + "]</color>");
    cache[name] = clip;
    return clip;
}

} // namespace TernGameLibs
