#pragma once
#include <filesystem>
#include <vector>

namespace engine {

// Where the game writes its own files and where it finds its built-in resources.
class Paths {
public:
    // The writable data folder, created on first use: the folder set with SetDataFolder, else
    // $TEMPOTRAIL_DATA_DIR, else $XDG_DATA_HOME/tempotrail, else ~/.local/share/tempotrail.
    static std::filesystem::path DataFolder();
    // An empty path goes back to the default.
    static void SetDataFolder(const std::filesystem::path& dir);

    // Built-in resource roots in lookup order. By default the ':'-separated list in $TEMPOTRAIL_ASSETS,
    // else D/assets and D/generated for the nearest folder D holding "assets/", looking from the
    // executable's folder up to four levels.
    static std::vector<std::filesystem::path> ResourceRoots();
    static void SetResourceRoots(std::vector<std::filesystem::path> roots);

    // Forgets everything set or discovered; the next call looks again.
    static void Reset();

    static std::filesystem::path ExecutableFolder();
};

} // namespace engine
