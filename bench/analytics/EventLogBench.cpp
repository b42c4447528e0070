/*
 * Measures the time to track one typical event, once with a log folder in use and once with the
 * records kept in memory. Both benchmarks share one routine, which sets up the global services,
 * times the tracking call and then takes everything down again.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "engine/prefs/PreferenceStore.h"
#include "game/analytics/AnalyticServices.h"
#include "game/shell/GameLog.h"

namespace {

namespace fs = std::filesystem;

// What one screen event costs on the main thread: merge with the super properties, stamp, and append one
// line to the log file (or keep it in memory).
void TrackOne(benchmark::State& state, bool toFile) {
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    auto prefs = engine::PreferenceStore::InMemory();
    engine::SetPrefs(prefs.get());
    // The process id keeps benchmarks running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tt_event_bench_" + std::to_string(::getpid()));
    TernGames::AnalyticServices::Reset();
    if (toFile) TernGames::AnalyticServices::UseFolder(dir);
    auto& product = TernGames::AnalyticServices::Product();
    product.SetSuperProperties({{"is_phone", "Phone"}, {"brand", "Model X"}, {"app_vision", "1.2.3"}, {"ram", 4096},
                                {"ab_test", "B"}, {"is_firstStart", false}, {"#country", "test_country"}});
    const nlohmann::json props = {{"song_id", 1001}, {"song_name", "Paper Lanterns"}, {"process", 0.5}, {"page", "IngameWnd"}};
    for (auto _ : state) {
        product.Track("page_show", props);
        // Emptied each round so that memory does not grow with the iteration count; this small
        // cost is part of the measured time.
        if (!toFile) TernGames::AnalyticServices::Recorder()->records.clear();
    }
    state.SetItemsProcessed(state.iterations());
    TernGames::AnalyticServices::Reset();
    // The global setting holds a plain pointer, so it is cleared before the local store is
    // destroyed on return.
    engine::SetPrefs(nullptr);
    fs::remove_all(dir);
}

void BM_TrackToJsonLinesFile(benchmark::State& state) {
    TrackOne(state, true);
}
void BM_TrackToMemoryRecorder(benchmark::State& state) {
    TrackOne(state, false);
}
BENCHMARK(BM_TrackToJsonLinesFile);
BENCHMARK(BM_TrackToMemoryRecorder);

} // namespace

BENCHMARK_MAIN();
