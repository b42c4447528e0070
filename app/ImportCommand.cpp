#include "app/ImportCommand.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/ChartCheck.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/ScopedPrefs.h"
#include "game/data/LanguagesManager.h"
#include "game/data/UILocalization.h"
#include "game/import/SongImporter.h"

// The sentence the game shows for a refusal, in the language the player chose (else the system's). Read
// afresh each time: a chart check runs a world of its own, which takes the process's texts with it.
std::string Sentence(const std::string& key) {
    const std::string profile = (engine::Paths::DataFolder() / "prefs.db").string();
    std::shared_ptr<engine::PreferenceStore> prefs =
        engine::FileExists(profile) ? engine::PreferenceStore::OpenFile(profile) : nullptr;
    std::optional<engine::ScopedPrefs> use;
    if (prefs) use.emplace(prefs);
    TernGames::LanguagesManager& texts = TernGames::LanguagesManager::Instance();
    texts.Initialize(texts.TableName(), "");
    return TernGames::UILocalization::Name(key);
}

int RunImport(const ImportOptions& options) {
    TernGames::ImportDifficulty difficulty;
    if (options.files.empty() || !TernGames::ParseImportDifficulty(options.difficulty, difficulty)) {
        std::fputs("tempotrail import: needs FILE... [--difficulty easy|normal|hard] [--data-dir DIR]\n", stderr);
        return 2;
    }
    engine::ScopedPaths folders; // the command's data folder, not the caller's
    if (!options.dataDir.empty()) engine::Paths::SetDataFolder(options.dataDir);
    if (!options.verbose) engine::Log::SetStderr(false);
    int status = 0;
    for (const std::string& file : options.files) {
        auto result = TernGames::SongImporter::Analyze(file, difficulty, CheckChartPlayable);
        if (result.ok) {
            // The check swaps in a profile of its own; the player's is open only while storing.
            std::shared_ptr<engine::PreferenceStore> prefs =
                engine::PreferenceStore::OpenFile((engine::Paths::DataFolder() / "prefs.db").string());
            if (prefs) {
                engine::ScopedPrefs use(prefs);
                TernGames::SongImporter::Store(file, result);
                prefs->Commit();
            } else {
                result.ok = false;
                result.refusal = TernGames::SongImporter::kCannotStore;
            }
        }
        nlohmann::json out;
        out["file"] = file;
        if (result.ok) {
            out["result"] = "imported";
            out["song_id"] = result.songId;
            out["name"] = result.name;
            if (!result.title.empty()) out["title"] = result.title;
            if (!result.artist.empty()) out["artist"] = result.artist;
            out["tempo"] = std::round(result.bpm * 10.0) / 10.0;
            out["phase"] = std::round(result.phase * 1000.0) / 1000.0; // seconds to the first beat
            out["notes"] = result.notes;
            out["difficulty"] = TernGames::ImportDifficultyName(difficulty);
            // How much the playability check took out: notes eased around hits, or the whole chart flattened.
            out["eased"] = result.eased;
            out["flattened"] = result.flattened;
            out["cover"] = !result.cover.Empty();
            out["chart"] = result.chartPath;
        } else {
            out["result"] = "refused";
            out["hint"] = Sentence(result.refusal);
            status = 1;
        }
        std::printf("%s\n", out.dump().c_str());
        std::fflush(stdout);
    }
    engine::Log::SetStderr(true);
    return status;
}
