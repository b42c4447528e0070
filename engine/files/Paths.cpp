/*
 * Resolves where the program writes its data and where it finds built-in resources, and keeps both
 * answers in one process-wide state behind a mutex. The first DataFolder or ResourceRoots call
 * does the lookup from overrides, environment variables and the executable's location; later calls
 * return copies of the cached result. SetApp leaves cached folders alone, so it has to run before
 * that first call. ScopedPaths copies the state on entry and moves it back on exit.
 */
#include "engine/files/Paths.h"

#include "engine/core/Log.h"
#include "engine/files/Files.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

struct Folders {
    fs::path chosenDataFolder; // empty: use the default
    fs::path dataFolder;       // resolved, empty until first use
    // Unset means not looked up yet; an empty list is a finished search that is not repeated.
    std::optional<std::vector<fs::path>> roots;
    AppPaths app;
};

// The mutex can't be copied, so it sits outside Folders, the part ScopedPaths saves.
struct State : Folders {
    std::mutex mutex;
};

State& state() {
    static State s;
    return s;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Normalises by text alone, so "/a/b/../c" becomes "/a/c" even if b is a symlink. On error the
// path comes back unchanged.
fs::path Absolute(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return ec ? p : abs.lexically_normal();
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // The strings of entry point into this buffer, so pw_dir must become a std::string before the
    // function ends.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "";
}

std::string Env(const std::string& name) {
    return name.empty() ? std::string() : Env(name.c_str());
}

// The running program's file name, for a data folder when the app names none.
std::string ProgramName() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const std::string name = ec ? std::string() : exe.filename().string();
    return name.empty() ? std::string("app") : name;
}

fs::path DefaultDataFolder(const AppPaths& app) {
    if (std::string dir = Env(app.dataFolderVariable); !dir.empty()) return dir;
    const std::string folder = app.folderName.empty() ? ProgramName() : app.folderName;
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return fs::path(xdg) / folder;
    if (std::string home = HomeFolder(); !home.empty()) return fs::path(home) / ".local" / "share" / folder;
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    Log::Warn("files: no home folder; using a data folder under " +
              (ec ? std::string("/tmp") : temp.string()));
    return (ec ? fs::path("/tmp") : temp) / folder;
}

std::vector<fs::path> DiscoverRoots(const AppPaths& app) {
    std::vector<fs::path> roots;
    // A non-empty variable replaces the search below. Empty entries are dropped: "/a::/b" gives
    // two roots, and ":" gives none.
    if (std::string list = Env(app.resourceRootsVariable); !list.empty()) {
        size_t start = 0;
        for (;;) {
            size_t end = list.find(':', start);
            std::string entry = list.substr(start, end == std::string::npos ? end : end - start);
            if (!entry.empty()) roots.push_back(Absolute(entry));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return roots;
    }

    // Runs while ResourceRoots holds the mutex, so nothing called here may lock it again.
    fs::path exeFolder = Paths::ExecutableFolder();
    fs::path dir = exeFolder;
    // Looks in the executable's folder and up to four parents. From /opt/game/bin it tries that,
    // /opt/game, /opt and /, then stops because the root is its own parent.
    for (int level = 0; level <= 4 && !dir.empty(); ++level) {
        std::error_code ec;
        if (fs::is_directory(dir / "assets", ec)) {
            roots.push_back(dir / "assets");
            roots.push_back(dir / "generated");
            return roots;
        }
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    Log::Warn("files: no built-in resources folder found near " + exeFolder.string());
    return roots;
}

} // namespace

fs::path Paths::DataFolder() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dataFolder.empty()) {
        s.dataFolder = Absolute(s.chosenDataFolder.empty() ? DefaultDataFolder(s.app) : s.chosenDataFolder);
        CreateDirectories(s.dataFolder); // logs a failure; callers then fail on their own files
    }
    return s.dataFolder;
}

void Paths::SetApp(AppPaths app) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.app = std::move(app);
}

void Paths::SetDataFolder(const fs::path& dir) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.chosenDataFolder = dir;
    // Makes the next DataFolder call resolve and create the folder again.
    s.dataFolder.clear();
}

std::vector<fs::path> Paths::ResourceRoots() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.roots) s.roots = DiscoverRoots(s.app);
    return *s.roots;
}

void Paths::SetResourceRoots(std::vector<fs::path> roots) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // An empty list also counts as set and prevents discovery until Reset.
    s.roots = std::move(roots);
}

void Paths::Reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.chosenDataFolder.clear();
    s.dataFolder.clear();
    s.roots.reset();
}

struct Paths::Saved : Folders {};

ScopedPaths::ScopedPaths() : m_saved(std::make_unique<Paths::Saved>()) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    static_cast<Folders&>(*m_saved) = s;
}

ScopedPaths::~ScopedPaths() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Unlike Reset, this brings the app's names back too.
    static_cast<Folders&>(s) = std::move(*m_saved);
}

fs::path Paths::ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable link, the current directory stands in for the executable's folder.
    if (ec) return Absolute(".");
    return exe.parent_path();
}

} // namespace engine
