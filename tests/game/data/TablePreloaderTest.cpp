/*
 * Checks the routine that loads the listed tables at start-up and reports its progress. The world
 * steps the routine once a frame; the preloader asks its cache for each table and waits for the
 * answers, sending the number still open to one event and the end of loading to another. The
 * fixture records both, and a scripted cache lets a test choose when and how each table answers. A
 * failed, silent or unlisted table must not keep the end event from coming.
 */
#include "game/data/TablePreloader.h"

#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"

using TernGames::TablePreloader;

namespace {

class TablePreloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots({std::filesystem::path(TT_FIXTURES_DIR) / "data" / "preload"});
        preloader.OnLoadingTables.Add([this](int count) { progress.push_back(count); });
        preloader.OnLoadedAllTables.Add([this] { ++loaded; });
    }

    // A cache that answers each table when the test says so.
    void UseScriptedCache() {
        // Keeps each callback instead of calling it, so a table stays open until Answer runs. A
        // test that needs this must call it before the routine starts.
        TablePreloader::SetPreload([this](const std::string& name, std::function<void(int)> onLoad) {
            pending[name] = std::move(onLoad);
        });
    }
    // Uses at(), so naming a table that was never requested throws instead of adding an empty
    // callback.
    void Answer(const std::string& name, int index) { pending.at(name)(index); }

    engine::World world;
    TablePreloader preloader;
    std::vector<int> progress;
    int loaded = 0;
    std::map<std::string, std::function<void(int)>> pending;
    engine::LogCapture log;
};

TEST_F(TablePreloaderTest, BuiltInTablesFinishInTheFirstStep) {
    // Start already runs the first step, so the checks below need no frame.
    world.Routines().Start(preloader.LoadAllTables());
    EXPECT_EQ(preloader.TableNums(), 3);
    EXPECT_TRUE(preloader.Finished());
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(progress.empty()) << "no progress report when everything is there at once";
    world.RunFrames(3);
    EXPECT_EQ(loaded, 1);
}

TEST_F(TablePreloaderTest, ProgressIsReportedEachFrameAndFailuresCountAsDone) {
    UseScriptedCache();
    world.Routines().Start(preloader.LoadAllTables());
    ASSERT_EQ(pending.size(), 3u);
    Answer("First", 0);
    // The count goes 3, 2, 1 over the steps. The step that finds 0 open raises the end event
    // instead of a report, which is why the list still has three entries at the end.
    EXPECT_EQ(progress, (std::vector<int>{3})) << "the first step reports before any answer";
    world.RunFrames(1);
    EXPECT_EQ(progress, (std::vector<int>{3, 2}));
    Answer("Second", -1);
    Answer("Second", 0); // a second answer for the same table does not count again
    world.RunFrames(1);
    EXPECT_EQ(progress, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(loaded, 0);
    Answer("Third", 0);
    world.RunFrames(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(progress.size(), 3u);
    EXPECT_TRUE(log.Contains("Preload Config Files failed: Second"));
    EXPECT_TRUE(log.Contains("Preload Config Files Count 2"));
    EXPECT_TRUE(log.Contains("Preload Config Files Count 0"));
}

TEST_F(TablePreloaderTest, StartUpStopsWaitingForATableThatNeverAnswers) {
    UseScriptedCache();
    preloader.Timeout = 1.0;
    world.Routines().Start(preloader.LoadAllTables());
    Answer("First", 0);
    Answer("Third", 0);
    world.RunFrames(40); // 0.8 s
    EXPECT_EQ(loaded, 0);
    // Forty frames are 0.8 s, or 0.02 s each, which is short of the 1.0 s timeout; twenty more
    // bring it to 1.2 s.
    world.RunFrames(20);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(log.Contains("Preload Config Files gave up waiting for Second"));
    EXPECT_FALSE(log.Contains("gave up waiting for First"));
    Answer("Second", 0); // late: ignored
    // The late answer does not lower the count: the table given up on stays open.
    EXPECT_EQ(preloader.Outstanding(), 1);
}

TEST_F(TablePreloaderTest, MissingTableListLoadsNothingAndGoesOn) {
    engine::Paths::SetResourceRoots({std::filesystem::path(TT_FIXTURES_DIR) / "data" / "nowhere"});
    world.Routines().Start(preloader.LoadAllTables());
    EXPECT_EQ(preloader.TableNums(), 0);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(log.Contains("LocalData/Tables.json is missing"));
}

} // namespace
