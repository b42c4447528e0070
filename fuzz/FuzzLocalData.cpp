// The "LocalData" configs: the game's tunables (read by the game manager) and the table list (read by
// the preloader), one input served as both.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "game/data/TablePreloader.h"
#include "game/level/GameManager.h"
#include "game/shell/GameLog.h"

namespace {
std::string g_input;
std::filesystem::path g_root;
// Lives until the process ends and is never destroyed: a world destroyed by a static destructor would
// clear the reset list after that list itself is gone. Kept reachable, so it is no leak.
engine::World* g_world = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    g_root = std::filesystem::temp_directory_path() / ("tt-fuzz-localdata-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_root / "LocalData");
    engine::Paths::SetResourceRoots({g_root});
    g_world = new engine::World();
    g_world->SetTextLoader([](const std::string& path) -> std::optional<std::string> {
        if (path == "LocalData/GameData") return g_input;
        return std::nullopt;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_input.assign(reinterpret_cast<const char*>(data), size);
    GameManager::Instance()->InitData();
    {
        // The inner scope closes the stream, so the bytes are flushed before ReadTableList runs.
        // Truncating keeps the tail of a longer earlier input out of the file.
        std::ofstream out(g_root / "LocalData" / "Tables.json", std::ios::binary | std::ios::trunc);
        out.write(g_input.data(), static_cast<std::streamsize>(g_input.size()));
    }
    (void)TernGames::TablePreloader::ReadTableList();
    return 0;
}
