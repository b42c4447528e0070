#include "engine/files/Paths.h"

#include "tests/engine/files/TempFolder.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Sets environment variables for one test and puts the old values back afterwards; Paths looks again
// after each change.
class EnvGuard {
public:
    ~EnvGuard() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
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

// The application's names, set for one test and forgotten after it with what was found through them.
struct AppGuard {
    explicit AppGuard(AppPaths app) { Paths::SetApp(std::move(app)); }
    ScopedPaths scope; // made before the names are set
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

// What a scope sets or finds goes with it, nested scopes too, and the folders from before are back as
// they were (a boot's folders end this way, so the app's own hold across the worlds it makes).
TEST(Paths, AScopeGivesBackTheFoldersAndNamesFromBefore) {
    TempFolder dir;
    EnvGuard env;
    env.Set("XDG_DATA_HOME", (dir / "xdg").c_str());
    Paths::SetApp({"outer", "", ""});
    Paths::SetDataFolder(dir / "app");
    Paths::SetResourceRoots({"/app/assets"});
    {
        ScopedPaths scope;
        Paths::SetApp({"inner", "", ""});
        Paths::SetDataFolder(dir / "scoped");
        EXPECT_EQ(Paths::DataFolder(), dir / "scoped");
        {
            ScopedPaths nested;
            Paths::Reset();
            Paths::SetResourceRoots({"/nested"});
            EXPECT_EQ(Paths::ResourceRoots(), std::vector<fs::path>{"/nested"});
        }
        EXPECT_EQ(Paths::DataFolder(), dir / "scoped");
        EXPECT_EQ(Paths::ResourceRoots(), std::vector<fs::path>{"/app/assets"});
    }
    EXPECT_EQ(Paths::DataFolder(), dir / "app");
    EXPECT_EQ(Paths::ResourceRoots(), std::vector<fs::path>{"/app/assets"});
    Paths::SetDataFolder({});
    EXPECT_EQ(Paths::DataFolder(), dir / "xdg/outer") << "the app's names came back";
}

} // namespace
} // namespace engine
