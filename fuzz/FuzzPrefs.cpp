// The preference store's file as found on disk: the input is the whole file. With TT_FUZZ_SEED set,
// writes a real store there first (a seed with every value type).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace {
std::filesystem::path g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    g_dir = std::filesystem::temp_directory_path() / ("tt-fuzz-prefs-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_dir);
    if (const char* seed = std::getenv("TT_FUZZ_SEED")) {
        std::filesystem::remove(seed);
        auto store = engine::PreferenceStore::OpenFile(seed);
        store->SetInt("Coin", 120);
        store->SetFloat("MusicVolume", 0.8f);
        store->SetString("Language", "English");
        store->SetInt("SongStar_1001", 3);
        store->Commit();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh folder each time: a bad file is moved aside next to it.
    std::filesystem::remove_all(g_dir);
    std::filesystem::create_directories(g_dir);
    const std::filesystem::path file = g_dir / "prefs.db";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto store = engine::PreferenceStore::OpenFile(file.string());
    (void)store->GetInt("Coin");
    (void)store->GetFloat("MusicVolume");
    (void)store->GetString("Language");
    store->SetInt("Coin", 1);
    store->Commit();
    return 0;
}
