#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// What the application calls its folder and which environment variables move its folders: the application
// passes them in, the engine names none of its own.
struct AppPaths {
    std::string folderName;         // the data folder under the user's data home; the program's name if empty
    std::string dataFolderVariable; // when set, names the data folder outright
    std::string resourceRootsVariable; // when set, a ':'-separated list of resource roots
};

// Where the game writes its own files and where it finds its built-in resources.
class Paths {
public:
    // The application's names, kept across Reset. Takes effect for folders not yet resolved.
    static void SetApp(AppPaths app);

    // The writable data folder, created on first use: the folder set with SetDataFolder, else the one in
    // the app's data folder variable, else $XDG_DATA_HOME/<folder>, else ~/.local/share/<folder>.
    static std::filesystem::path DataFolder();
    // An empty path goes back to the default.
    static void SetDataFolder(const std::filesystem::path& dir);

    // Built-in resource roots in lookup order. By default the list in the app's resource roots variable,
    // else D/assets and D/generated for the nearest folder D holding "assets/", looking from the
    // executable's folder up to four levels.
    static std::vector<std::filesystem::path> ResourceRoots();
    static void SetResourceRoots(std::vector<std::filesystem::path> roots);

    // Forgets the folders set or discovered (not the app's names); the next call looks again.
    static void Reset();

    static std::filesystem::path ExecutableFolder();

private:
    friend class ScopedPaths;
    struct Saved;
};

// Paths changed for one scope (a test, a boot given its own folders): whatever was set or found inside it
// is forgotten at its end, and the folders and names from before come back. The application sets its
// own before any world exists and keeps them; worlds come and go without touching them.
class ScopedPaths {
public:
    ScopedPaths();
    ~ScopedPaths();
    ScopedPaths(const ScopedPaths&) = delete;
    ScopedPaths& operator=(const ScopedPaths&) = delete;

private:
    std::unique_ptr<Paths::Saved> m_saved;
};

} // namespace engine
