#include "engine/files/Paths.h"

#include "tests/engine/files/TempFolder.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Sets environment variables for one test and puts the old values and Paths' state back afterwards.
class EnvGuard {
public:
    ~EnvGuard() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        Paths::Reset();
    }
    void Set(const std::string& name, const char* value) {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
        Paths::Reset();
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

// The application's names, set for one test and forgotten after it.
struct AppGuard {
    explicit AppGuard(AppPaths app) { Paths::SetApp(std::move(app)); }
    ~AppGuard() {
        Paths::SetApp({});
        Paths::Reset();
    }
};

TEST(Paths, DataFolderFollowsOverrideThenEnvironmentAndIsCreated) {
    TempFolder dir;
    EnvGuard env;
    AppGuard app({"somegame", "SOMEGAME_DATA_DIR", "SOMEGAME_ASSETS"});
    env.Set("SOMEGAME_DATA_DIR", nullptr);
    env.Set("HOME", (dir / "home").c_str());

    env.Set("XDG_DATA_HOME", (dir / "xdg").c_str());
    EXPECT_EQ(Paths::DataFolder(), dir / "xdg/somegame");
    EXPECT_TRUE(fs::is_directory(dir / "xdg/somegame"));

    env.Set("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(Paths::DataFolder(), dir / "home/.local/share/somegame");
    EXPECT_TRUE(fs::is_directory(dir / "home/.local/share/somegame"));

    env.Set("SOMEGAME_DATA_DIR", (dir / "env").c_str());
    EXPECT_EQ(Paths::DataFolder(), dir / "env");

    Paths::SetDataFolder(dir / "cli");
    Paths::SetDataFolder(dir / "cli");
    EXPECT_EQ(Paths::DataFolder(), dir / "cli");
    EXPECT_TRUE(fs::is_directory(dir / "cli"));
    Paths::SetDataFolder({});
    EXPECT_EQ(Paths::DataFolder(), dir / "env");
}

// Without names from the application the engine reads no variable of its own and names the data folder
// after the program.
TEST(Paths, UnnamedAppUsesTheProgramsNameAndNoVariables) {
    TempFolder dir;
    EnvGuard env;
    AppGuard app({});
    env.Set("HOME", (dir / "home").c_str());
    env.Set("XDG_DATA_HOME", (dir / "xdg").c_str());
    env.Set("SOMEGAME_DATA_DIR", (dir / "env").c_str());
    EXPECT_EQ(Paths::DataFolder(), dir / "xdg/engine_files_tests");
}

TEST(Paths, ResourceRootsFromEnvironmentOrNextToTheExecutable) {
    EnvGuard env;
    AppGuard app({"somegame", "SOMEGAME_DATA_DIR", "SOMEGAME_ASSETS"});
    env.Set("SOMEGAME_ASSETS", "/srv/a::/srv/b");
    EXPECT_EQ(Paths::ResourceRoots(), (std::vector<fs::path>{"/srv/a", "/srv/b"}));

    // The build links assets/ into the build folder, a few levels above this test binary.
    env.Set("SOMEGAME_ASSETS", nullptr);
    fs::path build = TT_BINARY_DIR;
    EXPECT_EQ(Paths::ResourceRoots(), (std::vector<fs::path>{build / "assets", build / "generated"}));

    Paths::SetResourceRoots({"/x"});
    EXPECT_EQ(Paths::ResourceRoots(), std::vector<fs::path>{"/x"});
}

} // namespace
} // namespace engine
