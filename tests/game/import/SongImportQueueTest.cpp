/*
 * Runs real audio files through the import queue, which analyses and charts them on a worker
 * thread and hands finished songs back through Poll. The tests play the part of the frame loop:
 * they enqueue generated files, poll until results arrive, then look at the results, the stored
 * song data and the chart files. The queue is reached through Instance, so a test sets the check
 * it wants before it enqueues anything. Charts land in a temporary data folder that is removed
 * afterwards.
 */
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/prefs/ScopedPrefs.h"
#include "game/data/DIYData.h"
#include "game/data/SongData.h"
#include "game/import/SongImportQueue.h"
#include "game/import/SongImporter.h"
#include "tests/game/import/SynthAudio.h"

namespace fs = std::filesystem;
using namespace TernGames;

namespace {

class SongImportQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files. The
        // folder is emptied first in case an earlier process with the same id left something
        // behind.
        dir = fs::temp_directory_path() / ("tt_importqueue_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Paths::SetDataFolder(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Polls as the frame loop would until n imports are in.
    std::vector<SongImportQueue::Finished> PollFor(size_t n) {
        std::vector<SongImportQueue::Finished> all;
        // The limit of 20000 rounds, with a sleep of at least a millisecond in each, gives a stuck
        // import some twenty seconds before giving up. The list may then be shorter than n, so
        // callers check its size before they index it.
        for (int i = 0; i < 20000 && all.size() < n; ++i) {
            for (auto& f : SongImportQueue::Instance().Poll())
                all.push_back(std::move(f));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return all;
    }
    fs::path dir;
    engine::ScopedPrefs prefs;
};

TEST_F(SongImportQueueTest, ImportsOneAtATimeAndStoresOnTheCallingThread) {
    auto clicks = synth::Silence(25);
    synth::ClickTrack(clicks, 120, 0.5, 24.5);
    const std::string good = (dir / "Clicks.wav").string();
    const std::string quiet = (dir / "Quiet.wav").string();
    ASSERT_TRUE(synth::WriteWav(good, clicks));
    ASSERT_TRUE(synth::WriteWav(quiet, synth::Silence(25)));
    // The counter and the flag are atomic because the check writes them on the worker thread while
    // the test reads them on its own.
    std::atomic<int> checks{0};
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> checkedOffThread{true};
    auto& queue = SongImportQueue::Instance();
    // Accepts the chart at once and reports no hits. The flag starts true and is cleared if the
    // check is ever called on the thread that polls.
    queue.SetCheck([&](const std::string&, float, std::vector<int>& hits) {
        hits.clear();
        if (std::this_thread::get_id() == caller) checkedOffThread = false;
        ++checks;
        return true;
    });
    EXPECT_TRUE(queue.Enqueue(good, false));
    // The silent file is refused while the click track succeeds, and the second argument comes
    // back as the result's dropped value: false for the first file, true for this one.
    EXPECT_TRUE(queue.Enqueue(quiet, true));
    EXPECT_FALSE(queue.Enqueue(good, true)) << "a file is taken once a session";
    EXPECT_TRUE(queue.Busy());

    auto done = PollFor(2);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].path, good);
    EXPECT_TRUE(done[0].result.ok);
    EXPECT_FALSE(done[0].dropped);
    EXPECT_TRUE(engine::FileExists(done[0].result.chartPath));
    EXPECT_TRUE(checkedOffThread);
    EXPECT_GE(checks.load(), 1);
    // Looks the song up by the id made from its file name without the extension, to see that the
    // import reached the stored song data.
    SongData song;
    song.SongId = DIYData::SongIdOf("Clicks");
    EXPECT_TRUE(song.IsDIY()) << "stored by Poll";
    EXPECT_EQ(done[1].path, quiet);
    EXPECT_FALSE(done[1].result.ok);
    EXPECT_TRUE(done[1].dropped);
    EXPECT_FALSE(engine::FileExists(dir / "data" / "DIYNotes" / "Quiet.txt"));
    EXPECT_FALSE(queue.Busy());
}

TEST_F(SongImportQueueTest, ShutdownStopsTheWorkerAndStoresNothing) {
    auto clicks = synth::Silence(25);
    synth::ClickTrack(clicks, 120, 0.5, 24.5);
    const std::string path = (dir / "Stopped.wav").string();
    ASSERT_TRUE(synth::WriteWav(path, clicks));
    auto& queue = SongImportQueue::Instance();
    queue.SetCheck([](const std::string&, float, std::vector<int>& hits) {
        hits = {3}; // never passes: the worker keeps relaxing until it is told to stop
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return false;
    });
    ASSERT_TRUE(queue.Enqueue(path, false));
    // Called while the import cannot finish by itself, so Shutdown has to interrupt the work
    // instead of waiting for a chart that passes. Afterwards there must be no result to poll and
    // no chart file on disk.
    queue.Shutdown();
    EXPECT_FALSE(queue.Busy());
    EXPECT_TRUE(queue.Poll().empty());
    EXPECT_FALSE(engine::FileExists(dir / "data" / "DIYNotes" / "Stopped.txt"));
}

// The player's pick on a card: on a file still on its way it is what the import charts at (or charts again
// at, once the file is in); on an imported song it charts it again, from the stored analysis.
TEST_F(SongImportQueueTest, APickOnTheCardChartsTheSongAtThatDifficulty) {
    auto clicks = synth::Silence(25);
    synth::ClickTrack(clicks, 120, 0.5, 24.5);
    const std::string path = (dir / "Picked.wav").string();
    ASSERT_TRUE(synth::WriteWav(path, clicks));
    auto& queue = SongImportQueue::Instance();
    // An empty check replaces one set by an earlier test.
    queue.SetCheck({});
    const int id = DIYData::SongIdOf("Picked");
    ASSERT_TRUE(queue.Enqueue(path, false));
    // The worker may already have started on the file, so the pick can arrive before or after it
    // is charted. Both must end with the song stored at Hard.
    queue.SetDifficultyFor("Picked", ImportDifficulty::Hard);
    EXPECT_EQ(queue.PickFor("Picked"), ImportDifficulty::Hard);
    // Waits for the queue to run dry instead of for one result, because a late pick can mean
    // charting again after the import is in.
    for (int i = 0; i < 20000 && queue.Busy(); ++i) {
        queue.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(SongImporter::StoredDifficulty(id), ImportDifficulty::Hard);
    EXPECT_FALSE(queue.PickFor("Picked")) << "charted: nothing is left waiting";

    ASSERT_TRUE(queue.Rechart("Picked", ImportDifficulty::Easy));
    EXPECT_TRUE(queue.Pending().empty()) << "a song charted again has its card already";
    auto done = PollFor(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].rechart);
    EXPECT_TRUE(done[0].result.ok) << done[0].result.refusal;
    EXPECT_EQ(SongImporter::StoredDifficulty(id), ImportDifficulty::Easy);
    // The chart file must have been replaced by the Easy chart; a matching stored difficulty alone
    // would not show that.
    EXPECT_EQ(engine::ReadFile(dir / "data" / "DIYNotes" / "Picked.txt"), done[0].result.chartText);
}

} // namespace
