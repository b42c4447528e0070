#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Routine.h"
#include "game/resources/IAssetManager.h"
#include "game/shell/Singleton.h"

namespace engine {
class ContentPackage;
}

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
    // The game scene's entry for an imported song's audio: starts LoadDIYAsync, which calls one of the two.
    void PreLoadDIY(const std::string& audioPath, std::function<void()> onFinish, std::function<void()> onFailed);
    // Decodes the file off the main thread and waits for it a frame at a time, so the frame loop never
    // blocks. Failure (the file is gone or undecodable) forgets the clip and deletes the song's chart, so
    // the song leaves the list instead of failing on every try.
    engine::Routine LoadDIYAsync(std::string audioPath, std::function<void()> onFinish,
                                 std::function<void()> onFailed);
    // How imported audio files become clips (MP3 through the engine's decoder until set); called on a
    // worker thread.
    using DIYDecoder = std::function<ClipPtr(const std::string& path, int frequency)>;
    void SetDIYDecoder(DIYDecoder decoder) { mDIYDecoder = std::move(decoder); }
    const std::string& CurrentDIYPath() const { return currentDIYPath; }

    // Makes this manager the sound player's clip source.
    void Install();
    void SetRemoteFetch(RemoteFetch fetch) { mRemote = std::move(fetch); }
    bool IsLoaded(const std::string& shortName) const;
    // Whether the clip needs no download: built in, or a copy of the content groups is on the device.
    bool CheckFileExist(const std::string& path) const;
    // Fetches a clip ahead of its use when no copy is on the device, without callbacks.
    void Predown(const std::string& path);
    // A clip from a package's MPEG bytes: a song streams from them as it plays, a short sound is decoded.
    static ClipPtr ClipFromPackage(const engine::ContentPackage& package, const std::string& shortName);

    // The group's copy of a sound held no audio that decodes (it is downloaded again); the loading
    // screen says so.
    void SetBroken(const std::string& shortName, bool broken);
    bool IsBroken(const std::string& shortName) const { return mBroken.count(shortName) > 0; }

private:
    std::set<std::string> mBroken;
    ClipPtr LoadBuiltIn(const std::string& name, std::initializer_list<const char*> folders);

    std::map<std::string, ClipPtr> mLoadedClips;
    std::vector<std::string> mLoadedUnitAssets;
    ClipPtr AudioDIY;
    std::string currentDIYPath;
    RemoteFetch mRemote;
    DIYDecoder mDIYDecoder;
};

} // namespace TernGameRes
