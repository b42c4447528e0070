#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>

#include "engine/files/Crypto.h"
#include "engine/files/Files.h"
#include "game/resources/RemoteVersion.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/FaultServer.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int status = -1;
    std::string out;
};

// The game binary as a user starts it; stdout and stderr together.
GameRun Game(const std::string& args) {
    GameRun r;
    const std::string cmd = std::string(TT_TEMPOTRAIL_BIN) + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int raw = ::pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// The build's content server folder, served from memory by the in-process server.
class ServedSongsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(TT_BINARY_DIR) / "content-server";
        ASSERT_TRUE(server.ServeFolder(root.string())) << root;
    }
    std::string Url() const { return std::string("'").append(server.Url("/{0}")).append("'"); }

    fs::path root;
    tt::test::FaultServer server;
    engine::test::TempFolder data;
};

TEST_F(ServedSongsTest, AFreshInstallDownloadsEachServedSongOnceCheckedAndPlaysItFromTheCacheAfter) {
    GameRun first = Game("--headless --autoplay --songs 3 --data-dir " + data.Path().string() + " --content-url " + Url());
    ASSERT_EQ(first.status, 0) << first.out;
    for (const char* song : {"1001", "1002", "1003"})
        EXPECT_NE(first.out.find(std::string("\"song_id\":") + song), std::string::npos) << first.out;

    // The served songs came from the server, once each; the built-in one did not.
    EXPECT_EQ(server.Requests("/resources/sounds/song01").size(), 0u);
    EXPECT_EQ(server.Requests("/resources/notes/song01.txt").size(), 0u);
    TernGameRes::RemoteVersion::Group listed;
    listed.Read(engine::ReadFile(root / "resources.ver.txt").value_or(""));
    const fs::path cache = data.Path() / "vercache/resources";
    for (const std::string file : {"sounds/song02", "notes/song02.txt", "sounds/song03", "notes/song03.txt"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(server.Requests("/resources/" + file).size(), 1u);
        // What was kept is what the manifest lists, byte for byte.
        auto bytes = engine::ReadFileBytes(cache / file);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(listed.files.count(file));
        EXPECT_EQ(static_cast<std::int64_t>(bytes->size()), listed.files[file].length);
        EXPECT_EQ(engine::Base64Encode(engine::Sha1Bytes(*bytes)), listed.files[file].hash);
        EXPECT_FALSE(fs::exists(cache / (file + ".temp")));
    }
    EXPECT_FALSE(fs::exists(cache / "sounds/song04")) << "a song not played is not fetched";

    // The next start with the server gone: the kept profile starts on the list at the last song played,
    // which plays from the cache.
    const std::string down = "'http://127.0.0.1:1/{0}'";
    GameRun second = Game("--headless --autoplay --songs 1 --data-dir " + data.Path().string() + " --content-url " + down);
    EXPECT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("\"song_id\":1003"), std::string::npos) << second.out;
    EXPECT_EQ(server.Requests("/resources/sounds/song03").size(), 1u);
}

// No content server: autoplay says once what the served songs need and plays on with the songs at hand,
// rather than replaying one without a word.
TEST(ServedSongsWithoutServer, AutoplaySaysOnceThatTheServedSongsNeedTheServerAndPlaysOn) {
    engine::test::TempFolder data;
    GameRun r = Game("--headless --autoplay --songs 3 --data-dir " + data.Path().string() +
                     " --content-url 'http://127.0.0.1:1/{0}'");
    EXPECT_EQ(r.status, 0) << r.out;
    size_t lines = 0, told = 0;
    for (size_t at = 0; (at = r.out.find("\"song_id\":", at)) != std::string::npos; ++at) ++lines;
    for (size_t at = 0; (at = r.out.find("scripts/content-server", at)) != std::string::npos; ++at) ++told;
    EXPECT_EQ(lines, 3u) << r.out;
    EXPECT_EQ(told, 1u) << r.out;
}

} // namespace
