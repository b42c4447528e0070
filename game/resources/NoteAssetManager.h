#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "game/resources/IAssetManager.h"
#include "game/shell/Singleton.h"

namespace TernGameRes {

// Note charts by name ("song01" is stored as "song01.txt"): built-in resources first, then the content
// group's copy. Player-made charts live in the data folder's "DIYNotes".
class NoteAssetManager : public IAssetManager<std::optional<std::string>>,
                         public TernGameLibs::Singleton<NoteAssetManager> {
public:
    // Asks the content group for a chart that is not built in: (group path, short name, progress,
    // done(text or none)). Content delivery installs it; without one the chart is not found.
    using RemoteFetch = std::function<void(const std::string& groupPath, const std::string& shortName,
                                           ProgressCallback onProgress,
                                           std::function<void(std::optional<std::string>)> done)>;

    std::string BasePath() const override { return "notes/"; }
    void Preload(const std::vector<std::string>& resList, LoadCallback onLoad) override;
    void Preload(const std::vector<std::string>& resList, LoadCallback onLoad, ProgressCallback onProgress);
    std::optional<std::string> Load(const std::string& assetName) override;
    std::optional<std::string> Load(const std::string& assetName, bool isDIY);
    void UnloadAll() override { mLoadedAssets.clear(); }

    std::string DIYNotePath() const;
    void PreLoadDIY(const std::string& name, std::function<void()> onFailed);
    std::optional<std::string> LoadDIY(const std::string& name);
    void DeleteDIYNote(const std::string& fileName);
    // Fetches a chart ahead of its use (built-in, then the cached copy, then the server), without callbacks.
    void Predown(const std::string& path);

    void SetRemoteFetch(RemoteFetch fetch) { mRemote = std::move(fetch); }
    // Keeps a chart text under its short name ("song01.txt"), as a fetched one is kept.
    void Store(const std::string& shortName, std::string text) { mLoadedAssets[shortName] = std::move(text); }
    bool IsLoaded(const std::string& shortName) const { return mLoadedAssets.count(shortName) > 0; }
    // A chart that turned out unusable (it does not parse): forgotten, and when it came from the content
    // group its copy there is marked for download again. True when it came from the group.
    bool ReportBroken(const std::string& assetName, const std::string& why);

private:
    std::map<std::string, std::string> mDIYAssetsNotes;
    std::map<std::string, std::string> mLoadedAssets;
    std::map<std::string, std::string> mFromGroup; // short name -> group path, for charts the group gave
    RemoteFetch mRemote;
};

} // namespace TernGameRes
