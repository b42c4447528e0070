/*
 * Times table loading in two ways: the shipped tables through the preloader and the data managers,
 * and a generated song table of 10,000 rows through the parser alone. The first reads real files
 * and rebuilds the managers on each pass, so it covers a whole cold start. The second parses text
 * already in memory and reports its throughput in bytes.
 */
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/ActorDataManager.h"
#include "game/data/ChannelData.h"
#include "game/data/SongConfigManager.h"
#include "game/data/SongDataManager.h"
#include "game/data/TableParser.h"
#include "game/data/TablePreloader.h"
#include "game/data/UIConstDataManger.h"
#include "game/shell/GameLog.h"

using namespace TernGames;

namespace {

// Start-up as the game does it: the preload over the table list, then every manager's first use, and
// the song tables of the other regions read once as well.
void BM_LoadShippedTables(benchmark::State& state) {
    engine::ScopedPaths folders;
    engine::Paths::SetResourceRoots({std::filesystem::path(TT_SOURCE_DIR) / "assets"});
    // Logging is turned down before the loop so that its output does not weigh on the timings.
    engine::Log::SetStderr(false);
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Error);
    // Preferences live in memory, so the benchmark neither depends on a player's saved settings
    // nor changes them.
    auto prefs = engine::PreferenceStore::InMemory();
    engine::SetPrefs(prefs.get());
    engine::World world;
    size_t records = 0;
    for (auto _ : state) {
        // The managers are singletons that outlive an iteration. Without dropping them, every pass
        // after the first would find its tables already loaded.
        UIConstDataManger::DestroyInstance();
        SongConfigManager::DestroyInstance();
        ActorDataManager::DestroyInstance();
        SongDataManager::DestroyInstance();
        TablePreloader preloader;
        world.Routines().Start(preloader.LoadAllTables());
        // No frames are run here, so the preload has to complete inside Start; a routine still
        // waiting would leave tables unread and the timing meaningless.
        if (!preloader.Finished()) state.SkipWithError("preload did not finish at once");
        // Assigned, not added, at the start of each count, so the counter shows the records of one
        // pass and not a running total.
        records = static_cast<size_t>(UIConstDataManger::Instance().GetAllCount() +
                                      ActorDataManager::Instance().GetAllCount() +
                                      SongDataManager::Instance().GetAllCount());
        records += TableParser::Parse<ChannelData>("Channel").Value().size();
        for (const auto& region : SongConfigManager::Instance().GetAllItem())
            records += TableParser::Parse<SongData>(region->SongDataName).Value().size();
    }
    state.counters["records"] = static_cast<double>(records);
    // The global holds a raw pointer to the local store, so it is cleared before that store goes
    // away.
    engine::SetPrefs(nullptr);
}
BENCHMARK(BM_LoadShippedTables)->Unit(benchmark::kMicrosecond);

std::string MakeSongTable(int rows) {
    std::string text =
        "song id\tsort\ttitle\tartist\ttag\tcover\tcover index\trank\tlevel\treward\tunlock type\tunlock "
        "cost\t"
        "theme\tscene\tchart\taudio\tpreview start\tpreview end\tvolume\tversion\trun speed\tdifficulty\t"
        "snowflake\tevent unlock\toriginal colour\thas hard\tbpm\tvideo\thp\n"
        "SongId\tSortId\tName\tAuthor\tRightUpTag\tCover\tCoverIndex\tRank\tLevel\tReward\tUnlockType\tUnlock"
        "Num\t"
        "Theme\tScene\tNote\tFile\tTryStart\tTryEnd\tVolume\tVersion\tRunSpeed\tHard\tSnowflake\tEventUnlockN"
        "um\t"
        "SceneOriginalColor\tExistHardLevel\tBPM\tMVUrl\tHP\n";
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i % 6 + 1);
        // The values must follow the order of the 29 header columns. Row 8, for example, gets id
        // 100008, sort 9, cover song03, unlock type 1 with cost 200, and BPM 98.5. The video
        // column stays empty, which leaves two tabs in a row.
        text += std::to_string(100000 + i) + "\t" + std::to_string(i + 1) + "\tSong number " +
                std::to_string(i) + "\tSome Artist\t0\tsong0" + n + "\t" + n + "\t0\t" +
                std::to_string(i % 20) + "\t0\t" + std::to_string(i % 7) + "\t" +
                std::to_string(i % 7 == 1 ? 200 : 0) + "\t0\tPlayScene_1\tsong0" + n + "\tsong0" + n +
                "\t12.5\t32.5\t100\t1\t0\t" + std::to_string(i % 4) + "\t0_0\t0\t0\t0\t" +
                std::to_string(90 + i % 70) + ".5\t\t0\n";
    }
    return text;
}

void BM_ParseSongTable10000(benchmark::State& state) {
    const std::string table = MakeSongTable(10000);
    for (auto _ : state) {
        auto result = TableParser::ParseValue<SongData>(table, 0);
        // Exactly one record per generated row is expected, so neither of the two header rows may
        // count as a song.
        if (!result.IsOk() || result.Value().size() != 10000) state.SkipWithError("table did not parse");
        benchmark::DoNotOptimize(result.Value().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(table.size()));
    state.counters["bytes"] = static_cast<double>(table.size());
}
BENCHMARK(BM_ParseSongTable10000)->Unit(benchmark::kMicrosecond);

} // namespace
