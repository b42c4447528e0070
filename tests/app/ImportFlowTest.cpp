/*
 * Builds audio from synthesised tunes, clicks and silence, turns it into song charts and checks
 * what the importer keeps and what it turns away. The fixture gives each test a fresh temporary
 * folder with the audio in one subfolder and the game's data in another. Two tests call the
 * analysis directly and put its charts through the playability check again; two run the import
 * command, parse the JSON lines it prints, then open the same data folder to read the stored
 * records. The last holds the check made in this process against the one made in a child process.
 */
#include <filesystem>

#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ChartCheck.h"
#include "app/ImportCommand.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/ScopedPrefs.h"
#include "game/data/DIYData.h"
#include "game/data/SongData.h"
#include "game/data/SongDataManager.h"
#include "game/import/SongImporter.h"
#include "game/level/CameraMgr.h"
#include "game/level/PlayerMgr.h"
#include "tests/game/import/SynthAudio.h"

namespace fs = std::filesystem;
using namespace TernGames;

namespace {

class ImportFlowTest : public ::testing::Test {
protected:
    // The paths are process-wide state, so they are set again for each test; the data folder of
    // the test before has been deleted by then.
    void SetUp() override {
        engine::Paths::SetResourceRoots(
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process use the same name one after the other.
        dir = fs::temp_directory_path() / ("tt_importflow_" + std::to_string(::getpid()));
        // A run that died before TearDown may have left this folder behind, and old records in it
        // would change the names and counts the tests expect.
        fs::remove_all(dir);
        fs::create_directories(dir / "music");
        engine::Paths::SetDataFolder(dir / "data");
    }
    // This runs after a failed ASSERT too, since that only returns from the test body.
    void TearDown() override { fs::remove_all(dir); }
    // Uses EXPECT because ASSERT returns without a value and this method returns a string. A
    // failed write is reported, yet the path still goes back to the caller.
    std::string Write(const std::string& name, const std::vector<float>& s) {
        const std::string path = (dir / "music" / name).string();
        EXPECT_TRUE(synth::WriteWav(path, s));
        return path;
    }
    fs::path dir;
};

// Five recordings at three difficulties make fifteen analyses. The check is handed to Analyze and
// then run once more on the finished text, so the verdict does not rest on what Analyze reports
// about itself.
TEST_F(ImportFlowTest, EveryGeneratedChartFinishesUnderAutoSteering) {
    struct Case {
        const char* name;
        std::vector<float> audio;
    };
    // One recording with two tempos: clicks at 100 BPM up to 22 s, then at 150. The 0.4 s added to
    // the second start is one beat at the new tempo, 60 / 150.
    auto change = synth::Silence(45);
    synth::ClickTrack(change, 100, 0.5, 22.0);
    synth::ClickTrack(change, 150, 22.0 + 0.4, 44.5);
    // The same tempo as tune174.wav but with clicks alone, so a fast beat is also charted without
    // a melody.
    auto clicks174 = synth::Silence(30);
    synth::ClickTrack(clicks174, 174, 0.5, 29.5);
    const std::vector<Case> cases = {
        {"tune87.wav", synth::Tune(87, 40)}, {"tune120.wav", synth::Tune(120, 40)}, {"tune174.wav", synth::Tune(174, 40)},
        {"change.wav", change},       {"clicks174.wav", clicks174},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.name, c.audio);
        for (auto d : {ImportDifficulty::Easy, ImportDifficulty::Normal, ImportDifficulty::Hard}) {
            auto r = SongImporter::Analyze(path, d, CheckChartPlayable);
            // The chart, its text and the tempo are used below only after this holds. The first
            // refusal ends the whole test, so later cases are not tried.
            ASSERT_TRUE(r.ok) << c.name << " " << ImportDifficultyName(d) << ": " << r.refusal;
            std::vector<int> hits;
            EXPECT_TRUE(CheckChartPlayable(r.chartText, static_cast<float>(r.bpm), hits))
                << c.name << " " << ImportDifficultyName(d) << " hits " << hits.size();
            // Only the three tunes are held to this; change.wav and clicks174.wav are click tracks
            // with no melody to move the road.
            if (d == ImportDifficulty::Hard && std::string(c.name).starts_with("tune")) {
                // The tune moves the road: not every tile sits in the centre lane.
                int moved = 0;
                // The comparison adds 1 for a note off the centre lane and 0 for one on it; a
                // single moved note is enough.
                for (const auto& n : r.chart)
                    moved += n.line != 256;
                EXPECT_GT(moved, 0) << c.name;
            }
        }
    }
}

// A melody over a drum loop: the lanes follow its pitch, each difficulty asks something else of the
// player, and every chart still finishes under auto-steering with only notes around the hits eased.
TEST_F(ImportFlowTest, AMelodicSongGetsThreeDifferentChartsThatUseTheLanes) {
    // Melody and drums share 112 BPM, and the loop starts at 0.5 s like the tune's first note, so
    // both layers point to the same beat.
    auto s = synth::Tune(112, 45);
    const synth::DrumPattern pop{"pop", 2, "x...x.x.", "..x...x.", "xxxxxxxx"};
    synth::DrumLoop(s, pop, 112, 0.5, 45);
    const std::string path = Write("melody.wav", s);
    // Keeps the text of each difficulty until the loop is over, when all three can be compared.
    std::map<ImportDifficulty, std::string> texts;
    for (auto d : {ImportDifficulty::Easy, ImportDifficulty::Normal, ImportDifficulty::Hard}) {
        auto r = SongImporter::Analyze(path, d, CheckChartPlayable);
        ASSERT_TRUE(r.ok) << ImportDifficultyName(d) << ": " << r.refusal;
        // A set, so a lane used by many notes counts once and the size is the number of different
        // lanes.
        std::set<int> lanes;
        int heights = 0, held = 0;
        for (const auto& n : r.chart) {
            lanes.insert(n.line);
            heights += n.height != 10;
            held += n.extend != 0 || n.endMs != 0;
        }
        EXPECT_GE(lanes.size(), 3u) << ImportDifficultyName(d);
        EXPECT_FALSE(r.flattened) << ImportDifficultyName(d);
        // The division is in whole numbers: a chart of 90 notes gives 22, so at most 21 may be
        // eased.
        EXPECT_LT(r.eased, static_cast<int>(r.chart.size()) / 4) << ImportDifficultyName(d);
        std::vector<int> hits;
        EXPECT_TRUE(CheckChartPlayable(r.chartText, static_cast<float>(r.bpm), hits)) << ImportDifficultyName(d);
        // Stricter than the test above, which looks only at the verdict: here the list of hits
        // must be empty as well.
        EXPECT_TRUE(hits.empty()) << ImportDifficultyName(d);
        texts[d] = r.chartText;
    }
    // All three pairs are needed, since Easy differing from Normal and Normal from Hard would
    // still let Easy equal Hard.
    EXPECT_NE(texts[ImportDifficulty::Easy], texts[ImportDifficulty::Normal]);
    EXPECT_NE(texts[ImportDifficulty::Normal], texts[ImportDifficulty::Hard]);
    EXPECT_NE(texts[ImportDifficulty::Easy], texts[ImportDifficulty::Hard]);
}

// One run gets a good file and a silent one. The stored song is then followed through its records,
// the loss of its audio, a second import and its removal.
TEST_F(ImportFlowTest, TheCommandStoresSongsAndRefusesTheRestLeavingNothing) {
    const std::string good = Write("My Tune.wav", synth::Tune(120, 30));
    const std::string quiet = Write("quiet.wav", synth::Silence(30));
    const std::string data = (dir / "data").string();
    // The command reports on standard output. GoogleTest allows one capture at a time, so this one
    // is ended before the next begins.
    testing::internal::CaptureStdout();
    const int status = RunImport({.files = {good, quiet}, .dataDir = data, .difficulty = "normal"});
    const std::string out = testing::internal::GetCapturedStdout();
    // One refused file is enough for status 1, even though the other was imported; the run with
    // only the good file further down returns 0.
    EXPECT_EQ(status, 1);
    std::vector<nlohmann::json> lines;
    size_t from = 0;
    // Takes one JSON value per finished line. With exceptions off, a line that does not parse
    // becomes a discarded value and still counts in the size checked below.
    for (size_t nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(nlohmann::json::parse(out.substr(from, nl - from), nullptr, false));
    ASSERT_EQ(lines.size(), 2u) << out;
    // Reading through a const reference adds no missing keys, so each key looked up here has to be
    // in the printed line.
    const auto& ok = lines[0];
    EXPECT_EQ(ok["result"], "imported");
    EXPECT_EQ(ok["name"], "My Tune");
    EXPECT_EQ(ok["song_id"], DIYData::SongIdOf("My Tune"));
    // The tolerance of 1.2 is one percent of 120.
    EXPECT_NEAR(ok["tempo"].get<double>(), 120.0, 1.2);
    // The tempo to one decimal, and the first beat: the tune's first note is at half a second.
    EXPECT_NEAR(ok["tempo"].get<double>() * 10.0, std::round(ok["tempo"].get<double>() * 10.0), 1e-6);
    // A beat at 120 BPM also lasts 0.5 s, so a phase reduced to less than one beat would come out
    // near 0 and fail.
    EXPECT_NEAR(ok["phase"].get<double>(), 0.5, 0.03);
    // How much the playability check eased, and that it never flattened this chart.
    EXPECT_GE(ok["eased"].get<int>(), 0);
    EXPECT_FALSE(ok["flattened"].get<bool>());
    EXPECT_FALSE(ok["cover"].get<bool>()) << "a WAV has no tags";
    EXPECT_GT(ok["notes"].get<int>(), 20);
    EXPECT_TRUE(engine::FileExists(ok["chart"].get<std::string>()));
    EXPECT_EQ(fs::path(ok["chart"].get<std::string>()).parent_path().filename(), "DIYNotes");
    EXPECT_EQ(lines[1]["result"], "refused");
    EXPECT_FALSE(lines[1]["hint"].get<std::string>().empty());
    // A refused file must leave no chart behind, under the name it would have had.
    EXPECT_FALSE(engine::FileExists(dir / "data" / "DIYNotes" / "quiet.txt"));

    // The records are in the player's profile: the song list's imported songs read them back.
    std::shared_ptr<engine::PreferenceStore> prefs =
        engine::PreferenceStore::OpenFile((dir / "data" / "prefs.db").string());
    // The calls below take no store as an argument, so this one is put in place for them until the
    // test ends. The later RunImport is given only the folder, yet its records show up here as
    // well.
    engine::ScopedPrefs usePrefs(prefs);
    DIYData diy;
    diy.GetFromPresis("My Tune");
    // The stored path is in normal form, so the expected one is brought into the same form first.
    EXPECT_EQ(diy.audioPath, fs::path(good).lexically_normal().string());
    EXPECT_EQ(diy.noteName, "My Tune");
    EXPECT_EQ(diy.type, static_cast<int>(ImportDifficulty::Normal));
    // Only the id is filled in: IsDIY answers from the stored records, which is why this same
    // object turns false below once they are gone.
    SongData song;
    song.SongId = diy.songId;
    EXPECT_TRUE(song.IsDIY());
    // Rounding to one decimal moves a value by at most 0.05; the extra 0.001 leaves room for
    // floating-point error.
    EXPECT_NEAR(SongImporter::StoredBpm(diy.songId), ok["tempo"].get<double>(), 0.051);
    EXPECT_FALSE(prefs->HasKey("DIYaudioPath" + std::to_string(DIYData::SongIdOf("quiet"))));

    // The catalogue's imported songs: the song with its tempo and flag; once its audio is gone, the next
    // scan removes it rather than failing on every pick.
    auto listed = SongDataManager::Instance().GetDIYSongs();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->Name, "My Tune");
    EXPECT_EQ(listed[0]->File, diy.audioPath);
    EXPECT_EQ(listed[0]->Note, "My Tune");
    EXPECT_TRUE(listed[0]->IsDIY());
    EXPECT_NEAR(listed[0]->BPM, ok["tempo"].get<double>(), 0.051);
    // Renaming makes the audio vanish from its path while keeping the bytes, so the same file can
    // be put back and imported again.
    const std::string moved = good + ".away";
    fs::rename(good, moved);
    // Listing also changes the stored data: this call drops the song, and the next two lines find
    // its chart and records gone.
    EXPECT_TRUE(SongDataManager::Instance().GetDIYSongs().empty());
    EXPECT_FALSE(engine::FileExists(ok["chart"].get<std::string>()));
    EXPECT_FALSE(song.IsDIY());
    fs::rename(moved, good);
    // Captured only to keep the command's output out of the test log. The import is needed because
    // putting the audio back does not bring back the deleted records.
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunImport({.files = {good}, .dataDir = data}), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(SongDataManager::Instance().GetDIYSongs().size(), 1u);

    // Deleting takes the chart and the records.
    SongImporter::Remove("My Tune");
    EXPECT_FALSE(engine::FileExists(ok["chart"].get<std::string>()));
    EXPECT_FALSE(song.IsDIY());
    EXPECT_FALSE(prefs->HasKey("DIYaudioPath" + std::to_string(diy.songId)));
}

// A second file of the same name becomes a song of its own next to the first, whose records stay; the
// same file imported again stays the one song. Refusals read as the game's sentences, and a file that
// is not there is said to be missing, not undecodable.
TEST_F(ImportFlowTest, ASecondFileOfTheSameNameIsASongOfItsOwnAndRefusalsReadAsSentences) {
    // The two files share a name but differ in folder and tempo, 120 against 100, so they are
    // different songs.
    const std::string first = Write("Evening.wav", synth::Tune(120, 30));
    fs::create_directories(dir / "other");
    const std::string second = (dir / "other" / "Evening.wav").string();
    ASSERT_TRUE(synth::WriteWav(second, synth::Tune(100, 30)));
    const std::string data = (dir / "data").string();
    // Runs one import and returns its parsed lines. The exit status is dropped, as the lines tell
    // what became of each file.
    auto run = [&](std::vector<std::string> files) {
        testing::internal::CaptureStdout();
        RunImport({.files = std::move(files), .dataDir = data, .difficulty = "normal"});
        std::vector<nlohmann::json> lines;
        const std::string out = testing::internal::GetCapturedStdout();
        size_t from = 0;
        for (size_t nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1)
            lines.push_back(nlohmann::json::parse(out.substr(from, nl - from), nullptr, false));
        return lines;
    };
    // The order matters: the first file takes the plain name, the second then finds it in use, and
    // the third entry repeats a path already stored. The last entry leads back to the music
    // folder, which exists but is a directory.
    auto lines = run({first, second, first, (dir / "music" / "nosuch.mp3").string(), data + "/../music"});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["name"], "Evening");
    EXPECT_EQ(lines[1]["name"], "Evening (2)");
    EXPECT_EQ(lines[1]["song_id"], DIYData::SongIdOf("Evening (2)"));
    EXPECT_EQ(lines[2]["name"], "Evening") << "the first file again is the first song";
    EXPECT_EQ(lines[3]["hint"], "This file could not be found");
    EXPECT_EQ(lines[4]["result"], "refused");
    EXPECT_EQ(lines[4]["hint"], "This file could not be found") << "a folder is no audio file";

    std::shared_ptr<engine::PreferenceStore> prefs =
        engine::PreferenceStore::OpenFile((dir / "data" / "prefs.db").string());
    engine::ScopedPrefs usePrefs(prefs);
    auto listed = SongDataManager::Instance().GetDIYSongs();
    // Three of the five inputs were accepted, but the repeated one adds no song.
    ASSERT_EQ(listed.size(), 2u);
    DIYData a, b;
    a.GetFromPresis("Evening");
    b.GetFromPresis("Evening (2)");
    // Each name must lead to its own audio, which shows that the second import did not overwrite
    // the first record.
    EXPECT_EQ(a.audioPath, fs::path(first).lexically_normal().string());
    EXPECT_EQ(b.audioPath, fs::path(second).lexically_normal().string());
}

TEST_F(ImportFlowTest, TheChildProcessCheckAgreesWithTheInProcessOne) {
    const std::string program = std::string(TT_BINARY_DIR) + "/app/tempotrail";
    // The child process is the game binary itself, so without it there is nothing to compare and
    // the test is skipped, not failed.
    if (!fs::exists(program)) GTEST_SKIP() << "the game binary is not built";
    ScopedChartCheckProgram useProgram(program);
    for (const char* fixture : {"mixed.txt", "far_lane_change.txt"}) {
        auto text = engine::ReadFile(std::string(TT_FIXTURES_DIR) + "/level/" + fixture);
        ASSERT_TRUE(text);
        std::vector<int> inProcess, child;
        const bool a = CheckChartPlayable(*text, 120.f, inProcess);
        const bool b = CheckChartInChildProcess(*text, 120.f, child);
        EXPECT_EQ(a, b) << fixture;
        // Only whether there were hits is compared, not which ones.
        EXPECT_EQ(inProcess.empty(), child.empty()) << fixture;
    }
    std::vector<int> hits;
    // Text that cannot be read as a chart has to come back from the child as a plain false.
    EXPECT_FALSE(CheckChartInChildProcess("not a chart", 120.f, hits));
}

} // namespace
