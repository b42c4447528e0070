/*
 * Keeps clips in one map, mLoadedClips, and fills it by two routes. Load answers at once from the
 * map or the built-in folders, while Preload also goes to the remote fetch for what is not built
 * in and reports through callbacks. A null entry in the map records a miss of Load, so a key being
 * present does not prove there is a clip. The player-made song lives apart in AudioDIY and
 * currentDIYPath, filled by a coroutine that waits on a worker thread.
 */
#include "game/resources/SoundAssetManager.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/files/ContentPackage.h"
#include "engine/files/Resources.h"
#include "game/resources/Const.h"
#include "game/resources/ResmgrNative.h"
#include "game/resources/NoteAssetManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/Timer.h"
#include "game/shell/SoundClipLoader.h"

namespace TernGameRes {

using TernGameLibs::GameLog;

namespace {
constexpr std::initializer_list<const char*> kPreloadFolders = {"Sounds/SoundFX/", "Sounds/SoundUI/",
                                                                "Sounds/Songs/"};
// The order is the search order: LoadBuiltIn returns the first clip that opens, so a name present
// in both Sounds/Songs/ and Music/ gives the Songs one.
constexpr std::initializer_list<const char*> kLoadFolders = {"Sounds/SoundFX/", "Sounds/Songs/",
                                                             "Sounds/SoundUI/", "Music/", "Effect/"};
} // namespace

bool SoundAssetManager::IsLoaded(const std::string& shortName) const {
    if (std::find(mLoadedUnitAssets.begin(), mLoadedUnitAssets.end(), shortName) != mLoadedUnitAssets.end())
        return true;
    // Load stores null for a name it did not find. Such an entry counts as not loaded here, so a
    // later Preload still tries the built-in folders and the remote fetch and can replace it.
    auto it = mLoadedClips.find(shortName);
    return it != mLoadedClips.end() && it->second;
}

ClipPtr SoundAssetManager::LoadBuiltIn(const std::string& name, std::initializer_list<const char*> folders) {
    // A file that is found but does not open as a clip does not end the search; the next folder is
    // tried.
    for (const char* folder : folders) {
        auto path = engine::Resources::FindFile(std::string(folder) + name);
        if (!path) continue;
        // A song is kept as a record that streams from its file while it plays; short sounds are decoded.
        if (auto clip = engine::Mp3Decoder::OpenFile(path->string(), name,
                                                     engine::AudioDevice::Current().GetFrequency()))
            return clip;
    }
    return nullptr;
}

bool SoundAssetManager::CheckFileExist(const std::string& path) const {
    const AssetName n = SplitAssetName(path, BasePath(), false);
    auto& m = ResmgrNative::Instance();
    if (m.CheckFileExist(Const::RES_GROUP1, n.groupPath) || m.CheckFileExist(Const::RES_GROUP(), n.groupPath))
        return true;
    // Without a content update the groups are not read; the built-in folders still hold what ships.
    for (const char* folder : kPreloadFolders)
        if (engine::Resources::FindFile(std::string(folder) + n.shortName)) return true;
    GameLog::Info("(ResmgrNative) File " + n.groupPath + " Exist False");
    return false;
}

void SoundAssetManager::Predown(const std::string& path) {
    const AssetName n = SplitAssetName(path, BasePath(), false);
    // Only RES_GROUP1 is asked here, unlike in CheckFileExist. A built-in clip can get past this
    // check, but Preload then finds it in its folders and needs no fetch.
    if (ResmgrNative::Instance().CheckFileExist(Const::RES_GROUP1, n.groupPath)) {
        GameLog::Info("(ResmgrNative) File " + n.groupPath + " Exist True");
        return;
    }
    GameLog::Info("(ResmgrNative) File " + n.groupPath + " Exist False");
    Preload({n.groupPath}, {});
}

ClipPtr SoundAssetManager::ClipFromPackage(const engine::ContentPackage& package, const std::string& shortName) {
    auto bytes = package.LoadBytes(shortName);
    if (!bytes) return nullptr;
    return engine::Mp3Decoder::OpenBytes(std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)),
                                         shortName, engine::AudioDevice::Current().GetFrequency());
}

void SoundAssetManager::Preload(const std::vector<std::string>& resList, LoadCallback onLoad) {
    Preload(resList, std::move(onLoad), {});
}

void SoundAssetManager::Preload(const std::vector<std::string>& resList, LoadCallback onLoad,
                                ProgressCallback onProgress) {
    // Asking has a side effect: a built-in clip is put in the map on the way, so a true answer
    // means Load can return it.
    auto have = [this](const AssetName& n) {
        if (IsLoaded(n.shortName)) return true;
        ClipPtr clip = LoadBuiltIn(n.shortName, kPreloadFolders);
        if (clip) mLoadedClips[n.shortName] = std::move(clip);
        return IsLoaded(n.shortName);
    };
    auto fetch = [this, onLoad, onProgress](const AssetName& n, int index) {
        // May run long after Preload has returned, so it holds copies of the name, index and
        // callback. Success reports the index, failure reports -1.
        auto answer = [this, n, index, onLoad](ClipPtr clip) {
            if (!clip) {
                GameLog::Warn("Load Sound error: Not Found bundle: <color=magenta>[" + n.groupPath + "-" +
                              n.shortName + "]</color>");
                if (onLoad) onLoad(-1);
                return;
            }
            GameLog::Debug("Load Sound Success: bundle: <color=magenta>[" + n.groupPath + "-" + n.shortName +
                           "]</color>");
            // Stored before the callback runs, so onLoad can already call Load for this name and
            // get the clip.
            mLoadedClips[n.shortName] = std::move(clip);
            if (onLoad) onLoad(index);
        };
        if (mRemote)
            mRemote(n.groupPath, n.shortName, onProgress, answer);
        else
            answer(nullptr);
    };
    PreloadEach(resList, BasePath(), false, onLoad, have, fetch);
}

ClipPtr SoundAssetManager::Load(const std::string& assetName) {
    // A stored null is returned as well, so the warning below is not repeated for a missing name
    // until UnloadAll forgets it.
    if (auto it = mLoadedClips.find(assetName); it != mLoadedClips.end()) return it->second;
    ClipPtr clip = LoadBuiltIn(assetName, kLoadFolders);
    // A miss is remembered, so a later Load of the name answers at once.
    mLoadedClips[assetName] = clip;
    if (!clip) GameLog::Warn("Load Sound error: Not Found: <color=magenta>[" + assetName + "]</color>");
    return clip;
}

void SoundAssetManager::UnloadAll() {
    // Clips are shared: a clip still playing stays alive with its source, the rest are released here.
    mLoadedClips.clear();
    mLoadedUnitAssets.clear();
}

void SoundAssetManager::SetDIYAudio(ClipPtr clip, const std::string& path) {
    GameLog::Error(path);
    AudioDIY = std::move(clip);
    currentDIYPath = path;
}

void SoundAssetManager::PreLoadDIY(const std::string& audioPath, std::function<void()> onFinish,
                                   std::function<void()> onFailed) {
    GameLog::Info("PreLoadDIY " + audioPath);
    TernGameLibs::Timer::Instance()->StartRoutine(LoadDIYAsync(audioPath, std::move(onFinish), std::move(onFailed)));
}

// The parameters are taken by value because the coroutine goes on after the call that started it;
// references could dangle after the first co_await.
engine::Routine SoundAssetManager::LoadDIYAsync(std::string audioPath, std::function<void()> onFinish,
                                                std::function<void()> onFailed) {
    // The path alone is not enough: ClearAudioDIY drops the clip but keeps currentDIYPath, and the
    // song must then be decoded again.
    if (AudioDIY && audioPath == currentDIYPath) {
        if (onFinish) onFinish();
        co_return;
    }
    struct Job {
        std::atomic<bool> done{false};
        ClipPtr clip;
    };
    // Owned by both the coroutine and the detached thread, so the worker can still write its
    // result if the coroutine is destroyed first.
    auto job = std::make_shared<Job>();
    DIYDecoder decode = mDIYDecoder ? mDIYDecoder : [](const std::string& path, int frequency) -> ClipPtr {
        return engine::Mp3Decoder::DecodeFile(path, frequency);
    };
    const int frequency = engine::AudioDevice::Current().GetFrequency();
    std::thread([job, decode, audioPath, frequency] {
        // The clip is written before done is set, and the coroutine reads it only after seeing
        // done; this order keeps the plain pointer free of a data race. A decoder must signal
        // failure with null, since an exception leaving the thread ends the process.
        job->clip = decode(audioPath, frequency);
        job->done = true;
    }).detach();
    while (!job->done)
        co_await engine::NextFrame();
    if (job->clip) {
        AudioDIY = job->clip;
        SetDIYAudio(job->clip, audioPath);
        if (onFinish) onFinish();
        co_return;
    }
    AudioDIY.reset();
    SetDIYAudio(nullptr, "");
    // The chart is named by the file name without folder or extension: "x/tune.mp3" gives "tune".
    NoteAssetManager::Instance().DeleteDIYNote(std::filesystem::path(audioPath).stem().string());
    if (onFailed) onFailed();
}

void SoundAssetManager::SetBroken(const std::string& shortName, bool broken) {
    if (broken)
        mBroken.insert(shortName);
    else
        mBroken.erase(shortName);
}

void SoundAssetManager::Install() {
    // The lambdas capture nothing and look the manager up at each call, so the DIY source returns
    // whichever clip is current at that moment.
    TernGameLibs::SoundClipLoader::SetLoader([](const std::string& name) { return Instance().Load(name); });
    TernGameLibs::SoundClipLoader::SetDIYSource([] { return Instance().LoadDIY(); });
}

} // namespace TernGameRes
