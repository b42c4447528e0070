/*
 * Loads charts and sounds by name and checks where they come from: the built-in folders first,
 * then a remote fetch. The two managers are singletons, and the tests replace the fetch with a
 * function that records the request and answers as the test wants. Preloading answers through a
 * callback with the index of the name, or with -1 when nothing was found. User-supplied songs go
 * another way: they are decoded on a worker, and the result arrives while the world runs frames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <map>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/ScopedAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/ResmgrNative.h"
#include "game/resources/SoundAssetManager.h"
#include "game/shell/SoundClipLoader.h"
#include "tests/engine/files/TempFolder.h"

using namespace TernGameRes;

namespace {

// Points the resource roots at the source and generated assets and puts a null audio device in
// use, so that clips load without sound hardware.
class AssetManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots(
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated"});
    }
    engine::NullAudioDevice device;
    // Declared after the device it refers to: members are destroyed in reverse order, so the
    // device is out of use before it goes away.
    engine::ScopedAudioDevice useDevice{device};
};

// The rules in the table: ".txt" is added only where it is asked for and not there yet, and a
// prefix the name already carries is not repeated. So "tables/SongData.txt" keeps its path, while
// its short name loses the folder.
TEST_F(AssetManagerTest, NamesAreSplitIntoShortNameAndGroupPath) {
    struct Case {
        const char *name, *prefix;
        bool txt;
        const char *shortName, *groupPath;
    } cases[] = {
        {"song01", "notes/", true, "song01.txt", "notes/song01.txt"},
        {"song01.txt", "notes/", true, "song01.txt", "notes/song01.txt"},
        {"tables/SongData.txt", "tables/", true, "SongData.txt", "tables/SongData.txt"},
        {"song01", "sounds/", false, "song01", "sounds/song01"},
    };
    for (const Case& c : cases) {
        AssetName n = SplitAssetName(c.name, c.prefix, c.txt);
        EXPECT_EQ(n.shortName, c.shortName) << c.name;
        EXPECT_EQ(n.groupPath, c.groupPath) << c.name;
    }
}

// The chart is preloaded without its extension and found with it, since both spellings lead to the
// same short name.
TEST_F(AssetManagerTest, ABuiltInChartIsPreloadedAndLoadedByName) {
    auto& notes = NoteAssetManager::Instance();
    bool remoteAsked = false;
    notes.SetRemoteFetch([&](auto&&...) { remoteAsked = true; });
    std::vector<int> answers;
    notes.Preload({"song01", ""}, [&](int i) { answers.push_back(i); });
    EXPECT_EQ(answers, (std::vector<int>{0, 1})) << "an empty name answers with its own index";
    EXPECT_FALSE(remoteAsked) << "the built-in chart wins over the group's copy";
    EXPECT_TRUE(notes.IsLoaded("song01.txt"));
    auto text = notes.Load("song01", false);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("StartTime"), std::string::npos);
}

// Here the fetch keeps its callback, so the test decides when the answer arrives and can look at
// the state while the request is still open.
TEST_F(AssetManagerTest, AChartFoundNowhereAnswersMinusOneAndLoadsNothing) {
    auto& notes = NoteAssetManager::Instance();
    std::string askedPath;
    std::function<void(std::optional<std::string>)> pending;
    notes.SetRemoteFetch([&](const std::string& path, const std::string&, ProgressCallback,
                             std::function<void(std::optional<std::string>)> done) {
        askedPath = path;
        pending = std::move(done);
    });
    std::vector<int> answers;
    notes.Preload({"nosuch"}, [&](int i) { answers.push_back(i); });
    EXPECT_EQ(askedPath, "notes/nosuch.txt");
    EXPECT_TRUE(answers.empty()) << "still waiting for the group";
    // Opened just before the answer, because the message is logged when the answer is handled.
    engine::LogCapture log;
    pending(std::string());
    EXPECT_EQ(answers, std::vector<int>{-1}) << "an empty text is no chart";
    EXPECT_TRUE(log.Contains("Not Found Note in bundle"));
    EXPECT_FALSE(notes.Load("nosuch"));
}

TEST_F(AssetManagerTest, ADIYChartNameCannotLeaveItsFolder) {
    auto& notes = NoteAssetManager::Instance();
    int failed = 0;
    // The refusal comes inside the call through the failure callback; no frame has to run.
    notes.PreLoadDIY("../../etc/passwd", [&] { ++failed; });
    EXPECT_EQ(failed, 1);
    // A failed load of a user chart gives a text with nothing in it, whereas the ordinary load in
    // the test above gives no value.
    EXPECT_EQ(notes.Load("../../etc/passwd", true), std::string());
}

// One name is found and one is not, and both are answered in the call. The miss stays a miss when
// the sound is loaded afterwards.
TEST_F(AssetManagerTest, SoundsComeFromTheBuiltInFoldersAndMissesAreRemembered) {
    auto& sounds = SoundAssetManager::Instance();
    std::vector<int> answers;
    sounds.Preload({"settlement_star", "nosuch"}, [&](int i) { answers.push_back(i); });
    EXPECT_EQ(answers, (std::vector<int>{0, -1}));
    EXPECT_TRUE(sounds.IsLoaded("settlement_star"));
    EXPECT_TRUE(sounds.Load("settlement_star"));
    EXPECT_FALSE(sounds.Load("nosuch"));
    // From here on the shell's clip loader asks this manager, so both calls must return the same
    // clip.
    sounds.Install();
    EXPECT_EQ(TernGameLibs::SoundClipLoader::Load("settlement_star"), sounds.Load("settlement_star"))
        << "the sound player's clips come through the manager";
    sounds.UnloadAll();
    EXPECT_FALSE(sounds.IsLoaded("settlement_star"));
}

// Walks through the three outcomes in order on the same manager: a first decode, the same song
// again, and a file that is not there. The order matters, since the second step relies on the clip
// from the first, and the third shows that this clip is dropped.
TEST_F(AssetManagerTest, PreLoadDIYDecodesOffTheFrameLoopAndCallsBackEitherWay) {
    namespace fs = std::filesystem;
    engine::World world;
    // The process id in the name keeps test programs running side by side out of each other's
    // folder; whatever an earlier run left under the name is removed first.
    const fs::path data = fs::temp_directory_path() / ("tt_diyaudio_" + std::to_string(::getpid()));
    fs::remove_all(data);
    engine::Paths::SetDataFolder(data);
    auto& sounds = SoundAssetManager::Instance();
    auto& notes = NoteAssetManager::Instance();
    const std::string song = std::string(TT_BINARY_DIR) + "/generated/Sounds/Songs/song01.mp3";
    const std::string gone = (data / "gone.mp3").string();
    // Only the chart is written. The sound gone.mp3 is never created, and the two belong together
    // by having the same name before the extension.
    ASSERT_TRUE(engine::WriteFileAtomic(fs::path(notes.DIYNotePath()) / "gone.txt", std::string("chart")));

    int finished = 0, failed = 0;
    // Frames on the manual clock take no time; give the worker some between them.
    auto runUntil = [&](const std::function<bool()>& done) {
        // Up to 20000 turns of at least a millisecond, so a slow machine has some 20 s of real
        // time before the test gives up. Without the frames the result would not reach the
        // callbacks.
        for (int i = 0; i < 20000 && !done(); ++i) {
            world.RunFrames(1, 0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    sounds.PreLoadDIY(song, [&] { ++finished; }, [&] { ++failed; });
    EXPECT_EQ(finished + failed, 0) << "the decode runs on a worker, not in the call";
    ASSERT_TRUE(runUntil([&] { return finished + failed > 0; }));
    EXPECT_EQ(finished, 1);
    ASSERT_TRUE(sounds.LoadDIY());
    EXPECT_GT(sounds.LoadDIY()->GetLength(), 20.0);
    EXPECT_EQ(sounds.CurrentDIYPath(), song);
    // The same song again answers at once from the clip it holds.
    sounds.PreLoadDIY(song, [&] { ++finished; }, [&] { ++failed; });
    world.RunFrames(2, 0.02);
    EXPECT_EQ(finished, 2);

    // A file that vanished: the failure callback, no clip, and its chart is deleted.
    sounds.PreLoadDIY(gone, [&] { ++finished; }, [&] { ++failed; });
    ASSERT_TRUE(runUntil([&] { return failed > 0; }));
    // Still 2 from the two good calls, so the missing file took only the failure path.
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(sounds.LoadDIY());
    EXPECT_FALSE(engine::FileExists(fs::path(notes.DIYNotePath()) / "gone.txt"));
    fs::remove_all(data);
}

TEST_F(AssetManagerTest, ASoundIsOnTheDeviceWhenBuiltInAndIsPrefetchedOnlyWhenNot) {
    // No content update ran: only the built-in folders know what is on the device.
    engine::test::TempFolder data;
    engine::Paths::SetDataFolder(data.Path());
    auto& sounds = SoundAssetManager::Instance();
    std::vector<std::string> asked;
    // The fetch notes the path and answers at once with no clip, so a prefetch that goes to the
    // server leaves exactly one entry.
    sounds.SetRemoteFetch([&](const std::string& path, const std::string&, ProgressCallback,
                              std::function<void(ClipPtr)> done) {
        asked.push_back(path);
        done(nullptr);
    });
    struct Case {
        const char* name;
        bool onDevice;
    } cases[] = {
        {"song01", true},         // the built-in song
        {"sounds/song01", true},  // the prefix is not doubled
        {"cheer", true},          // an effect
        {"song02", false},        // served
        {"sounds/nothing", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sounds.CheckFileExist(c.name), c.onDevice) << c.name;
        // Emptied for each case, so that the count below belongs to this name alone.
        asked.clear();
        sounds.Predown(c.name);
        // The prefetch goes the preload's way: built in first, the server for the rest.
        EXPECT_EQ(asked.size(), c.onDevice ? 0u : 1u) << c.name;
        if (!asked.empty()) {
            // rfind from position 0 matches only at the very start, so this checks that the path
            // begins with the prefix.
            EXPECT_EQ(asked[0].rfind("sounds/", 0), 0u) << asked[0];
        }
    }
}

} // namespace
