#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/resources/IAssetManager.h"
#include "game/shell/Singleton.h"

namespace TernGameRes {

// Table texts by name ("UIConst" is kept as "UIConst.txt"). The built-in table serves unless the game
// group's manifests say the cache holds a delivered copy that replaces it; a table that is not built in
// comes from the group's device copy (never downloaded here). The table reader reads through Load.
class TextAssetManager : public IAssetManager<std::optional<std::string>>,
                         public TernGameLibs::Singleton<TextAssetManager> {
public:
    std::string BasePath() const override { return "tables/"; }
    void Preload(const std::vector<std::string>& resList, LoadCallback onLoad) override;
    void Preload(const std::vector<std::string>& resList, LoadCallback onLoad, ProgressCallback onProgress);
    // The preloaded text, else the built-in one (kept); none with a warning when neither exists.
    std::optional<std::string> Load(const std::string& assetName) override;
    void UnloadAll() override { mLoadedAssets.clear(); }
    void UnloadAssets(const std::string& name);
    // Downloads each table's current copy of the game group into the cache; the version views stay as
    // they are.
    void UpdateFiles(const std::vector<std::string>& resList);

    // The cache's copy of a table (its group path) replaces the built-in one: the update delivered it.
    static bool Delivered(const std::string& groupPath);
    // Makes the table reader and the start-up preload go through this manager.
    static void InstallAsTableSource();
    // Back to the built-in tables, forgetting every text kept (the game is over).
    static void UninstallAsTableSource();

    bool IsLoaded(const std::string& shortName) const { return mLoadedAssets.count(WithTxt(shortName)) > 0; }

private:
    static std::optional<std::string> BuiltIn(const std::string& shortName);
    std::map<std::string, std::string> mLoadedAssets;
};

} // namespace TernGameRes
