/*
 * Serves note charts as text from two in-memory stores, one for built-in and content group charts
 * and one for player-made charts. Preload fills the first, trying the built-in resources before
 * the installed remote fetcher; Load then reads memory only, so a chart has to be preloaded or
 * stored beforehand. Player-made charts likewise need PreLoadDIY to read the file before LoadDIY
 * can find it. The group path remembered for a fetched chart lets ReportBroken send it back for
 * download.
 */
#include "game/resources/NoteAssetManager.h"

#include <memory>

#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/files/Resources.h"
#include "game/resources/Const.h"
#include "game/resources/ResmgrNative.h"
#include "game/shell/GameLog.h"

namespace TernGameRes {

using TernGameLibs::GameLog;

void NoteAssetManager::Preload(const std::vector<std::string>& resList, LoadCallback onLoad) {
    Preload(resList, std::move(onLoad), {});
}

void NoteAssetManager::Preload(const std::vector<std::string>& resList, LoadCallback onLoad,
                               ProgressCallback onProgress) {
    auto have = [this](const AssetName& n) {
        if (mLoadedAssets.count(n.shortName)) return true;
        // PreloadEach is told to append ".txt", so the four characters cut here are that ending:
        // "song01.txt" is looked up as "Notes/song01".
        const std::string bare = n.shortName.substr(0, n.shortName.size() - 4);
        auto text = engine::Resources::LoadText("Notes/" + bare);
        if (text) mLoadedAssets[n.shortName] = std::move(*text);
        return text.has_value();
    };
    auto fetch = [this, onLoad, onProgress](const AssetName& n, int index) {
        auto answer = [this, n, index, onLoad](std::optional<std::string> text) {
            // An empty text counts as not found: it is not stored, and the item answers -1 in
            // place of its index.
            if (text && !text->empty()) {
                mLoadedAssets[n.shortName] = std::move(*text);
                mFromGroup[n.shortName] = n.groupPath;
                if (onLoad) onLoad(index);
                return;
            }
            GameLog::Warn("Load Notes error: Not Found Note in bundle: <color=magenta>[" + n.groupPath + "-" +
                          n.shortName + "]</color>");
            if (onLoad) onLoad(-1);
        };
        // Without an installed fetcher the item fails at once, before Preload returns.
        if (mRemote)
            mRemote(n.groupPath, n.shortName, onProgress, answer);
        else
            answer(std::nullopt);
    };
    PreloadEach(resList, BasePath(), true, onLoad, have, fetch);
}

std::optional<std::string> NoteAssetManager::Load(const std::string& assetName, bool isDIY) {
    if (!isDIY) return Load(assetName);
    auto it = mDIYAssetsNotes.find(assetName);
    // A player chart that is not loaded gives an empty string here, where LoadDIY gives none, so
    // callers must test for emptiness.
    return it != mDIYAssetsNotes.end() ? it->second : std::string();
}

std::optional<std::string> NoteAssetManager::Load(const std::string& assetName) {
    auto it = mLoadedAssets.find(WithTxt(assetName));
    if (it != mLoadedAssets.end()) return it->second;
    GameLog::Warn("Load Notes error: Not Found Text: <color=magenta>[" + assetName + "]</color>");
    return std::nullopt;
}

std::string NoteAssetManager::DIYNotePath() const {
    return (engine::Paths::DataFolder() / "DIYNotes").string();
}

void NoteAssetManager::PreLoadDIY(const std::string& name, std::function<void()> onFailed) {
    // The name comes from the player's own songs: it stays inside the charts folder.
    auto path = engine::SafeJoin(DIYNotePath(), name + ".txt");
    std::optional<std::string> text = path ? engine::ReadFile(*path) : std::nullopt;
    if (text) {
        // Kept under the name as given, without ".txt", unlike the keys of mLoadedAssets.
        mDIYAssetsNotes[name] = std::move(*text);
        return;
    }
    if (onFailed) onFailed();
    GameLog::Error("bucunzai note");
}

std::optional<std::string> NoteAssetManager::LoadDIY(const std::string& name) {
    auto it = mDIYAssetsNotes.find(name);
    if (it == mDIYAssetsNotes.end()) return std::nullopt;
    return it->second;
}

void NoteAssetManager::DeleteDIYNote(const std::string& fileName) {
    auto path = engine::SafeJoin(DIYNotePath(), fileName + ".txt");
    if (path && engine::FileExists(*path)) {
        std::error_code ec;
        // The error_code form reports a failed removal in ec and does not throw for it; a file
        // that is not there is passed over silently.
        std::filesystem::remove(*path, ec);
        if (ec) GameLog::Error("DeleteDIYNote " + path->string() + ": " + ec.message());
    }
}

bool NoteAssetManager::ReportBroken(const std::string& assetName, const std::string& why) {
    const AssetName n = SplitAssetName(assetName, BasePath(), true);
    mLoadedAssets.erase(n.shortName);
    auto it = mFromGroup.find(n.shortName);
    if (it == mFromGroup.end()) {
        GameLog::Error("Load Notes error: the chart " + n.shortName + " " + why);
        return false;
    }
    ResmgrNative::Instance().MarkBroken(Const::RES_GROUP1, it->second, why);
    // Erased only after MarkBroken has used the path it holds. A second report of the same chart
    // finds no entry and returns false, until another fetch records it again.
    mFromGroup.erase(it);
    return true;
}

void NoteAssetManager::Predown(const std::string& path) {
    const AssetName n = SplitAssetName(path, BasePath(), true);
    if (ResmgrNative::Instance().CheckFileExist(Const::RES_GROUP(), n.groupPath)) return;
    Preload({n.groupPath}, {});
}

} // namespace TernGameRes
