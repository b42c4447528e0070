/*
 * Serves table texts from a map, choosing for each table between the built-in copy and one that an
 * update delivered. That choice is made in Preload; Load looks in the map and then only at the
 * built-in table. A table must therefore be preloaded before its first Load for a delivered copy
 * to be used, because Preload does not replace a text already in the map.
 */
#include "game/resources/TextAssetManager.h"

#include "engine/files/Resources.h"
#include "game/data/TableParser.h"
#include "game/data/TablePreloader.h"
#include "game/resources/Const.h"
#include "game/resources/ResmgrNative.h"
#include "game/shell/GameLog.h"

namespace TernGameRes {

using TernGameLibs::GameLog;

std::optional<std::string> TextAssetManager::BuiltIn(const std::string& shortName) {
    // Built-in tables are looked up without extension: "UIConst.txt" becomes "UIConst". With no
    // dot, rfind gives npos and the whole name is kept.
    const std::string bare = shortName.substr(0, shortName.rfind('.'));
    return engine::Resources::LoadText("Tables/" + bare);
}

bool TextAssetManager::Delivered(const std::string& groupPath) {
    // No resource manager, no update, nothing delivered (and no data folder made to find that out).
    if (!ResmgrNative::HasInstance()) return false;
    ResInfoPtr entry = ResmgrNative::Instance().GetResInfo(Const::RES_GROUP(), groupPath);
    // The state is tested as a bit, so other flags set beside it do not matter. A null entry
    // counts as not delivered.
    return entry && (entry->state & ResState_UseDownloaded) != 0;
}

void TextAssetManager::Preload(const std::vector<std::string>& resList, LoadCallback onLoad) {
    Preload(resList, std::move(onLoad), {});
}

void TextAssetManager::Preload(const std::vector<std::string>& resList, LoadCallback onLoad, ProgressCallback) {
    auto have = [this](const AssetName& n) {
        if (mLoadedAssets.count(n.shortName)) return true;
        // Returning false sends the table to fetch even when a built-in copy exists; otherwise the
        // built-in text would hide the delivered one.
        if (Delivered(n.groupPath)) return false;
        auto text = BuiltIn(n.shortName);
        if (text) mLoadedAssets[n.shortName] = std::move(*text);
        return text.has_value();
    };
    auto fetch = [this, onLoad](const AssetName& n, int index) {
        ResmgrNative::Instance().LoadTextAsset(
            Const::RES_GROUP(), n.groupPath, n.shortName, [this, n, index, onLoad](const std::string& text, const std::string&) {
                // Empty text is the failure signal here. The caller gets -1 only when the built-in
                // table is missing too.
                if (!text.empty()) {
                    GameLog::Info("(ResmgrNative) table {0} from the delivered copy", n.groupPath);
                    mLoadedAssets[n.shortName] = text;
                    if (onLoad) onLoad(index);
                    return;
                }
                // A delivered copy that cannot be read leaves the built-in table in service.
                if (auto builtIn = BuiltIn(n.shortName)) {
                    GameLog::Error("Load Notes error: Not Found Note in bundle: <color=magenta>[" + n.groupPath + "-" +
                                   n.shortName + "]</color>, using the built-in table");
                    mLoadedAssets[n.shortName] = std::move(*builtIn);
                    if (onLoad) onLoad(index);
                    return;
                }
                GameLog::Error("Load Notes error: Not Found Note in bundle: <color=magenta>[" + n.groupPath + "-" +
                               n.shortName + "]</color>");
                if (onLoad) onLoad(-1);
            });
    };
    PreloadEach(resList, BasePath(), true, onLoad, have, fetch);
}

std::optional<std::string> TextAssetManager::Load(const std::string& assetName) {
    const std::string name = WithTxt(assetName);
    auto it = mLoadedAssets.find(name);
    if (it != mLoadedAssets.end()) return it->second;
    // Unlike a found text, a miss is not stored, so each later Load of the name searches and warns
    // again.
    if (auto text = BuiltIn(name)) return mLoadedAssets[name] = std::move(*text);
    GameLog::Warn("Load Notes error: Not Found Text: <color=magenta>[" + assetName + "]</color>");
    return std::nullopt;
}

void TextAssetManager::UnloadAssets(const std::string& name) {
    auto it = mLoadedAssets.find(WithTxt(name));
    if (it == mLoadedAssets.end()) return;
    GameLog::Error("删除Text," + name);
    mLoadedAssets.erase(it);
}

// Works on the cache alone: a text already in mLoadedAssets stays in use until it is unloaded.
void TextAssetManager::UpdateFiles(const std::vector<std::string>& resList) {
    for (const std::string& name : resList) {
        if (name.empty()) continue;
        const std::string path = SplitAssetName(name, BasePath(), true).groupPath;
        GameLog::Error("Down Load Files  " + path);
        ResmgrNative::Instance().DownloadChecked(Const::RES_GROUP(), path, nullptr);
    }
}

void TextAssetManager::InstallAsTableSource() {
    TernGames::TableParser::SetTextAssetLoader(
        [](const std::string& name) { return TextAssetManager::Instance().Load(name); });
    TernGames::TablePreloader::SetPreload([](const std::string& name, std::function<void(int)> onLoad) {
        TextAssetManager::Instance().Preload({name}, std::move(onLoad));
    });
}

void TextAssetManager::UninstallAsTableSource() {
    // The hooks are cleared first, so neither can call Instance() through them once the manager is
    // destroyed.
    TernGames::TableParser::SetTextAssetLoader({});
    TernGames::TablePreloader::SetPreload({});
    DestroyInstance();
}

} // namespace TernGameRes
