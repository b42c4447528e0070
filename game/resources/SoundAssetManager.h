#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/resources/IAssetManager.h"
#include "game/shell/Singleton.h"

namespace TernGameRes {

using ClipPtr = std::shared_ptr<const engine::AudioClip>;

// Audio clips by name: built-in resources first (the records are kept; songs stream from their files while
// they play), then the content group's package. Installed as the sound player's clip source, so cues and
// songs come through here too.
class SoundAssetManager : public IAssetManager<ClipPtr>, public TernGameLibs::Singleton<SoundAssetManager> {
public:
    // Asks the content group for a clip that is not built in: (group path, short name, progress,
    // done(clip or none; none when there is no package)). Content delivery installs it; without one
    // the clip is not found.
    using RemoteFetch = std::function<void(const std::string& groupPath, const std::string& shortName,
                                           ProgressCallback onProgress, std::function<void(ClipPtr)> done)>;

    std::string BasePath() const override { return "sounds/"; }
    void Preload(const std::vector<std::string>& resList, LoadCallback onLoad) override;
    void Preload(const std::vector<std::string>& resList, LoadCallback onLoad, ProgressCallback onProgress);
    ClipPtr Load(const std::string& assetName) override;
    void UnloadAll() override;

    // Player-made songs: the clip of the current one.
    ClipPtr LoadDIY() const { return AudioDIY; }
    void ClearAudioDIY() { AudioDIY.reset(); }
    void SetDIYAudio(ClipPtr clip, const std::string& path);
    // Importing a player's own audio comes with content delivery; this entry starts nothing yet and
    // calls neither callback, so the game scene's time-out ends such a load.
    void PreLoadDIY(const std::string& audioPath, std::function<void()> onFinish,
                    std::function<void()> onFailed);

    // Makes this manager the sound player's clip source.
    void Install();
    void SetRemoteFetch(RemoteFetch fetch) { mRemote = std::move(fetch); }
    bool IsLoaded(const std::string& shortName) const;

private:
    ClipPtr LoadBuiltIn(const std::string& name, std::initializer_list<const char*> folders);

    std::map<std::string, ClipPtr> mLoadedClips;
    std::vector<std::string> mLoadedUnitAssets;
    ClipPtr AudioDIY;
    std::string currentDIYPath;
    RemoteFetch mRemote;
};

} // namespace TernGameRes
