/*
 * Starts the game binary headless in several modes and checks which stream its output reaches and
 * which files hold the profile afterwards. Each test gets its own root, which is also the scratch
 * folder of RunGameBinary, so the default data folder falls inside it. Results are read from
 * stdout as one JSON object per line, log texts from game.log, and coins from prefs.db once the
 * binary has exited. For a folder in use, a forked child holds the lock while further copies are
 * started.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/files/DataFolderLock.h"
#include "engine/files/Files.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/DataManager.h"
#include "tests/app/RunGameBinary.h"
#include "tests/support/FaultServer.h"

namespace fs = std::filesystem;

namespace {

class RunModeFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("tt_run_modes_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Only clears leftovers; the folder itself appears when RunGameBinary creates its home in
        // it.
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    BinaryRun Tempotrail(const std::string& args, const std::string& env = "") {
        return RunGameBinary(root, args, env);
    }
    // A missing log reads as empty text, so a search in it fails as an ordinary check.
    static std::string Log(const fs::path& dir) { return engine::ReadFile(dir / "game.log").value_or(""); }

    fs::path root;
};

TEST_F(RunModeFilesTest, ANormalRunPrintsOnlyItsResultsAndTheGameLogKeepsTheLevelledTexts) {
    const fs::path dir = root / "data";
    BinaryRun r = Tempotrail("--headless --autoplay --songs 1 --data-dir '" + dir.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "nothing for the user to act on";
    ASSERT_FALSE(r.out.empty());
    // The first newline must also be the last character, which means exactly one line, properly
    // ended. The check above keeps size() - 1 from wrapping round.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
    auto line = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(line.is_object()) << r.out;
    EXPECT_EQ(line["song_id"], 1001);
    const std::string log = Log(dir);
    // These texts carry the [ERROR] label even in a run that succeeds, so the label alone is no
    // sign of failure.
    EXPECT_NE(log.find("[ERROR]--BPM:90"), std::string::npos) << log;
    EXPECT_NE(log.find("[ERROR]--m_currentSongData.Note:song01"), std::string::npos) << log;

    // --verbose echoes that same log on the terminal; the results stay on stdout.
    BinaryRun v = Tempotrail("--headless --autoplay --songs 1 --verbose");
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_NE(v.err.find("[ERROR]--BPM:90"), std::string::npos) << v.err;
    EXPECT_TRUE(nlohmann::json::parse(v.out, nullptr, false).is_object()) << v.out;
}

TEST_F(RunModeFilesTest, AnExplicitDataFolderKeepsTheHeadlessProfileWithoutOneNothingIsWritten) {
    struct Case {
        const char* name;
        std::string args, env;
        fs::path dir; // where the profile must be; empty: nowhere
    };
    // RunGameBinary unsets TEMPOTRAIL_DATA_DIR before it applies `env`, so a value from the
    // developer's shell cannot reach any of the three cases.
    const fs::path byOption = root / "by_option", byEnv = root / "by_env";
    for (const Case& c : {Case{"--data-dir", "--data-dir '" + byOption.string() + "'", "", byOption},
                          Case{"TEMPOTRAIL_DATA_DIR", "", "TEMPOTRAIL_DATA_DIR='" + byEnv.string() + "'", byEnv},
                          Case{"neither", "", "", {}}}) {
        SCOPED_TRACE(c.name);
        int coins = 0;
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            BinaryRun r = Tempotrail("--headless --autoplay --songs 1 " + c.args, c.env);
            ASSERT_EQ(r.status, 0) << r.err;
            auto line = nlohmann::json::parse(r.out, nullptr, false);
            ASSERT_TRUE(line.is_object()) << r.out;
            EXPECT_EQ(line["result"], "finished");
            // Adds up what each run reports for itself, to compare with the stored total: if the
            // runs earned 100 each, a second run that overwrote the first would leave 100 instead
            // of 200.
            coins += line["coins"].get<int>();
        }
        EXPECT_FALSE(fs::exists(root / "home" / "tempotrail")) << "the default data folder is left alone";
        // With no folder named there is no profile to open, and the check above was the whole
        // test.
        if (c.dir.empty()) continue;
        ASSERT_TRUE(fs::exists(c.dir / "prefs.db"));
        auto prefs = engine::PreferenceStore::OpenFile((c.dir / "prefs.db").string());
        // The fallback is 1, so a key that was never written fails here too.
        EXPECT_EQ(prefs->GetInt(TernGames::DataManager::kIsFirstStart, 1), 0) << "the first start is over";
        EXPECT_EQ(prefs->GetInt(TernGames::DataManager::kCoinCount, 0), coins) << "both runs' coins are kept";
        // The second run started on the song list and played the current song from there.
        const std::string log = Log(c.dir);
        size_t runs = 0;
        // Stepping one past each match finds the next one. Two matches also show that the second
        // run added to the log instead of replacing it.
        for (size_t at = 0; (at = log.find("[ERROR]--BPM:", at)) != std::string::npos; ++at)
            ++runs;
        EXPECT_EQ(runs, 2u) << log;
    }
}

// A second copy of the game on a folder in use: refused with status 2, or, when asked, played with the
// stored profile in memory and nothing written; the first copy's coins are never overwritten.
TEST_F(RunModeFilesTest, ASecondCopyOnADataFolderInUseStopsOrPlaysInMemory) {
    const fs::path dir = root / "data";
    {
        BinaryRun first = Tempotrail("--headless --autoplay --songs 1 --data-dir '" + dir.string() + "'");
        ASSERT_EQ(first.status, 0) << first.err;
    }
    const int coins = engine::PreferenceStore::OpenFile((dir / "prefs.db").string())->GetInt("CoinCount");
    ASSERT_GT(coins, 0);
    // The raw bytes show any write, even one that leaves the coin count as it was. The temporary
    // store above is released before they are read.
    const std::string before = engine::ReadFile(dir / "prefs.db").value_or("");

    // The running first copy, as another process holding the folder's lock.
    int held = ::open(engine::DataFolderLock::LockFile(dir).c_str(), O_RDWR);
    // Opened without O_CREAT, so this relies on the lock file the first run left behind.
    ASSERT_GE(held, 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // A flock lock belongs to the open file, which parent and child share after the fork. The
        // parent can close its descriptor later and the child still holds the lock. The child
        // leaves through _exit so that it never runs the test program's own cleanup.
        if (flock(held, LOCK_EX) != 0) _exit(1);
        pause();
        _exit(0);
    }
    // Until the holder has the lock, a copy may still get it.
    for (int i = 0; i < 200; ++i) {
        // Needs an open of its own: a try through `held` would succeed even with the lock taken,
        // because it is the same open file.
        int probe = ::open(engine::DataFolderLock::LockFile(dir).c_str(), O_RDWR);
        // If the probe does get the lock, closing it gives the lock back for the child to take.
        const bool free = flock(probe, LOCK_EX | LOCK_NB) == 0;
        ::close(probe);
        if (!free) break;
        // 200 tries of 10 ms wait about two seconds at most.
        usleep(10000);
    }
    ::close(held);

    BinaryRun refused = Tempotrail("--headless --autoplay --songs 1 --data-dir '" + dir.string() + "'");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("is in use by another copy of the game"), std::string::npos) << refused.err;
    // One newline: the refusal is a single line for the user.
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;

    BinaryRun second =
        Tempotrail("--headless --autoplay --songs 1 --profile-in-memory --data-dir '" + dir.string() + "'");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("playing with the profile in memory"), std::string::npos) << second.err;
    EXPECT_NE(second.out.find("\"result\":\"finished\""), std::string::npos) << second.out;

    // The child sits in pause() and would never end by itself. Its death closes the last
    // descriptor and frees the lock, and waitpid makes sure of that before the store is opened
    // again.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(engine::ReadFile(dir / "prefs.db").value_or("") == before) << "the store was written";
    EXPECT_EQ(engine::PreferenceStore::OpenFile((dir / "prefs.db").string())->GetInt("CoinCount"), coins);
}

} // namespace

TEST_F(RunModeFilesTest, TheSoakReportPrintsTheCountsAtEachSongList) {
    const fs::path dir = root / "data";
    // The second song is a served one, as on a player's install.
    tt::test::FaultServer server;
    ASSERT_TRUE(server.ServeFolder((fs::path(TT_BINARY_DIR) / "content-server").string()));
    BinaryRun r = Tempotrail("--headless --autoplay --soak-report --songs 2 --data-dir '" + dir.string() +
                             "' --content-url '" + server.Url("/{0}") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> settlements, lists;
    size_t start = 0;
    // Cuts the output at each newline; every line must be an object, and the soak_song key tells a
    // song list report from a song's result.
    for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
        auto line = nlohmann::json::parse(r.out.substr(start, end - start), nullptr, false);
        ASSERT_TRUE(line.is_object()) << r.out;
        (line.contains("soak_song") ? lists : settlements).push_back(line);
    }
    ASSERT_EQ(settlements.size(), 2u) << r.out;
    ASSERT_EQ(lists.size(), 2u) << r.out;
    // Only the presence of these counts is checked, as memory figures differ between machines.
    for (const char* key : {"rss_kb", "peak_rss_kb", "heap_kb", "objects", "level_scenes", "characters",
                            "step_actions", "fixed_step_entries", "bus_listeners", "routines", "tweens"})
        EXPECT_TRUE(lists[1].contains(key)) << key;
    // soak_song counts from 1, so the second report carries 2.
    EXPECT_EQ(lists[1]["soak_song"], 2);
    // Back on the song list, no level scene may remain from the songs played.
    EXPECT_EQ(lists[1]["level_scenes"], 0);
}
