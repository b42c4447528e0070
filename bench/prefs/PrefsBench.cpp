/*
 * Times the preference store on a real file: a thousand writes under one commit, one write with
 * its own commit, and a read of a stored key. Each benchmark function makes its own StoreFile, so
 * it starts from a fresh database in a temporary directory. Both write benchmarks commit inside
 * the timed loop.
 */
#include "engine/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct StoreFile {
    StoreFile() {
        std::string pattern = (fs::temp_directory_path() / "tt-prefs-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        store = engine::PreferenceStore::OpenFile((dir / "prefs.db").string());
    }
    ~StoreFile() {
        // The store is let go before its directory is deleted beneath it.
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    std::unique_ptr<engine::PreferenceStore> store;
};

// One frame that writes 1,000 values (ints, floats and texts, as a profile reset or a song table import
// would) and commits them.
void BM_ThousandWritesOneCommit(benchmark::State& state) {
    StoreFile file;
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i)
        keys.push_back(std::to_string(100000 + i) + "_StarNum");
    int frame = 0;
    for (auto _ : state) {
        // Shifts the values each pass, so no commit repeats the last one: key 0 gets 1, then 2.
        ++frame;
        for (int i = 0; i < 1000; ++i) {
            // The index fixes the type, so a key keeps it across frames: 334 ints, 333 floats and
            // 333 texts.
            switch (i % 3) {
            case 0:
                file.store->SetInt(keys[i], frame + i);
                break;
            case 1:
                file.store->SetFloat(keys[i], frame * 0.5f + i);
                break;
            default:
                file.store->SetString(keys[i], "value " + std::to_string(frame + i));
            }
        }
        file.store->Commit();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandWritesOneCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The common frame: one value changed.
void BM_OneWriteOneCommit(benchmark::State& state) {
    StoreFile file;
    int frame = 0;
    for (auto _ : state) {
        file.store->SetInt("CoinCount", ++frame);
        file.store->Commit();
    }
}
BENCHMARK(BM_OneWriteOneCommit)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

// Nothing is committed here, so the reads find a value that was set but not yet committed.
void BM_ReadHit(benchmark::State& state) {
    StoreFile file;
    file.store->SetFloat("DragSensitive", 16.f);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.store->GetFloat("DragSensitive", 0.f));
}
BENCHMARK(BM_ReadHit);

} // namespace

BENCHMARK_MAIN();
