/*
 * Runs song import on synthesized audio whose beat times are known, and checks the tempo, the tile
 * times, the refusal reasons and the chart text that come back. The fixture gives each test its
 * own folder; samples are written there as WAV and handed to Analyze by path, because import works
 * on files. The re-charting test depends on order: Analyze, Store, delete the audio, Rechart,
 * StoreChart and finally Remove, each step relying on what the one before left on disk.
 */
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/import/AudioFileReader.h"
#include "game/import/BeatTracker.h"
#include "game/import/ChartGenerator.h"
#include "game/import/SongAnalysis.h"
#include "game/import/SongImporter.h"
#include "tests/game/import/SynthAudio.h"

namespace fs = std::filesystem;
using namespace TernGames;

namespace {

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart. In a parameterized test the name ends in a
        // slash and an index, such as /0, so the path gains one more level and create_directories
        // has to make the parent too.
        dir = fs::temp_directory_path() / ("tt_import_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::vector<float>& s) {
        const std::string path = (dir / name).string();
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and do not
        // compile in a function that returns a string.
        EXPECT_TRUE(synth::WriteWav(path, s));
        return path;
    }
    fs::path dir;
};

// Distance from t to the nearest of the true onsets, in seconds.
double NearestOnset(const std::vector<double>& onsets, double t) {
    // With no onsets this large start value is returned, so a check against 0.030 fails instead of
    // passing on an empty list.
    double best = 1e9;
    for (double o : onsets)
        best = std::min(best, std::abs(o - t));
    return best;
}

struct TempoCase {
    double bpm;
};

// ImportTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in Test a second time.
class ClickTempoTest : public ImportTest, public ::testing::WithParamInterface<double> {};

TEST_P(ClickTempoTest, FindsTheTempoAndPutsTilesOnTheClicks) {
    const double bpm = GetParam();
    auto s = synth::Silence(40);
    // At 120 BPM this gives a click every 0.5 s from 1.0 to 38.5, 76 in all, so the chart below
    // needs at least 76 / 3 = 25 tiles.
    const auto clicks = synth::ClickTrack(s, bpm, 1.0, 39.0);
    const std::string path = Write("click.wav", s);
    for (ImportDifficulty d : {ImportDifficulty::Easy, ImportDifficulty::Normal, ImportDifficulty::Hard}) {
        auto r = SongImporter::Analyze(path, d, {});
        ASSERT_TRUE(r.ok) << r.refusal;
        // One percent is 1.2 BPM at 120, far too narrow for half or double the tempo to pass.
        EXPECT_NEAR(r.bpm, bpm, bpm * 0.01) << ImportDifficultyName(d);
        // The loop below checks only the tiles that exist, so without this minimum an empty chart
        // would pass.
        ASSERT_GE(r.chart.size(), clicks.size() / 3);
        for (const auto& n : r.chart)
            EXPECT_LT(NearestOnset(clicks, n.startMs / 1000.0), 0.030) << "tile at " << n.startMs << " ms";
    }
}

// 174 is twice 87, so an importer that settles on the wrong one of two such tempos fails at least
// one of these cases.
INSTANTIATE_TEST_SUITE_P(Bpm, ClickTempoTest, ::testing::Values(87.0, 120.0, 174.0));

TEST_F(ImportTest, FollowsATempoChange) {
    auto s = synth::Silence(50);
    auto clicks = synth::ClickTrack(s, 100, 0.5, 25.0);
    // The last slow click falls at 24.5 s and the first fast one a fast beat later, about 24.93 s,
    // so the change leaves no gap and no doubled click.
    const double from = clicks.back() + 60.0 / 140.0;
    auto more = synth::ClickTrack(s, 140, from, 49.5);
    clicks.insert(clicks.end(), more.begin(), more.end());
    auto r = SongImporter::Analyze(Write("change.wav", s), ImportDifficulty::Normal, {});
    ASSERT_TRUE(r.ok) << r.refusal;
    int late = 0;
    for (const auto& n : r.chart) {
        EXPECT_LT(NearestOnset(clicks, n.startMs / 1000.0), 0.030) << "tile at " << n.startMs << " ms";
        // 30 s is about five seconds after the change. Some 45 clicks follow it, so the 20 tiles
        // asked for below are under half of them.
        if (n.startMs > 30000) ++late;
    }
    // Both halves carry tiles: the beats follow the faster section.
    EXPECT_GE(late, 20);
}

TEST_F(ImportTest, RefusesWhatHasNoSongInIt) {
    struct Case {
        const char* name;
        std::vector<float> samples;
        const char* refusal;
    };
    // The clicks have a clear 120 BPM beat, so the refusal has to come from the length of 12 s and
    // not from a missing beat.
    auto shortClicks = synth::Silence(12);
    synth::ClickTrack(shortClicks, 120, 0.5, 11.5);
    const std::vector<Case> cases = {
        {"silence.wav", synth::Silence(30), SongImporter::kNoBeat},
        {"noise.wav", synth::WhiteNoise(30), SongImporter::kNoBeat},
        {"short.wav", shortClicks, SongImporter::kTooShort},
    };
    for (const auto& c : cases) {
        auto r = SongImporter::Analyze(Write(c.name, c.samples), ImportDifficulty::Normal, {});
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.refusal, c.refusal) << c.name << " bpm " << r.bpm;
    }
    // Bytes that are no audio at all, under an audio name and under another; files that are not there.
    for (const char* name : {"junk.mp3", "junk.txt"}) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        std::fputs("this is not audio at all, just some text pretending to be a song", f);
        std::fclose(f);
    }
    // The last two names are never written. notes.txt shows that a missing file is reported as not
    // found even when its extension is not an audio one.
    const std::pair<const char*, const char*> files[] = {
        {"junk.mp3", SongImporter::kCannotDecode},
        {"junk.txt", SongImporter::kCannotDecode},
        {"missing.ogg", SongImporter::kNotFound},
        {"notes.txt", SongImporter::kNotFound},
    };
    for (const auto& [name, refusal] : files) {
        auto r = SongImporter::Analyze((dir / name).string(), ImportDifficulty::Normal, {});
        EXPECT_FALSE(r.ok) << name;
        EXPECT_EQ(r.refusal, refusal) << name;
    }
}

TEST_F(ImportTest, RelaxesUntilTheCheckPasses) {
    auto s = synth::Silence(30);
    synth::ClickTrack(s, 120, 0.5, 29.5);
    const std::string path = Write("clicks.wav", s);
    // A check that hits the third note until it sits in the lane of the second, and fails outright once.
    int calls = 0;
    auto check = [&](const std::string& text, float, std::vector<int>& hits) {
        ++calls;
        EXPECT_NE(text.find("StartTime"), std::string::npos);
        // The 4 stands for the third note, chart[2], so the numbers in hits are not plain indexes
        // into the chart. The second call passes, which is why two calls and one relaxing round
        // are expected.
        if (calls == 1) {
            hits = {4};
            return false;
        }
        return true;
    };
    auto r = SongImporter::Analyze(path, ImportDifficulty::Hard, check);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(r.relaxRounds, 1);
    // Stops here if the chart is too short for the indexes 1 and 2 used next.
    ASSERT_GE(r.chart.size(), 3u);
    EXPECT_EQ(r.chart[2].line, r.chart[1].line);

    // A check that never passes ends in a refusal, not a loop.
    auto never = [&](const std::string&, float, std::vector<int>& hits) {
        // The same hit comes back on every call, so relaxing can never satisfy this check and
        // Analyze has to give up by itself.
        hits = {3};
        return false;
    };
    auto refused = SongImporter::Analyze(path, ImportDifficulty::Hard, never);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.refusal, SongImporter::kUnplayable);
}

TEST(ChartGeneratorTest, TextIsTheLevelsTableFormat) {
    // The first note's line is left unset, and the 256 in its expected row is the default.
    std::vector<GeneratedNote> notes(2);
    notes[0].startMs = 500;
    notes[0].box = true;
    notes[0].flag = true;
    notes[1].startMs = 1000;
    notes[1].line = 257;
    notes[1].endMs = 0;
    const std::string text = ChartGenerator::ToText(notes);
    // The leading newline requires the header to come after at least one other line.
    EXPECT_NE(text.find("\nLine\tWidth\tHeight\tExtend\tStartTime\tEndTime\t"), std::string::npos);
    EXPECT_NE(text.find("256\t1\t10\t0\t500\t0\t0\t0\t0\t0\tbox|flag\t1\n"), std::string::npos);
    // A note without flags keeps its empty column, seen as two tabs in a row, so the columns after
    // it do not shift.
    EXPECT_NE(text.find("257\t1\t10\t0\t1000\t0\t0\t0\t0\t0\t\t1\n"), std::string::npos);
}

} // namespace

namespace {

// A new difficulty is charted from the analysis kept at import: the audio is not read again (here it is
// gone), and a damaged analysis is refused with nothing changed.
TEST_F(ImportTest, ChartsAgainFromTheStoredAnalysisWithoutTheAudio) {
    engine::ScopedPaths folders;
    // The data folder lies inside the test folder, so TearDown also deletes what Store writes.
    engine::Paths::SetDataFolder(dir / "data");
    // The file name without its extension becomes the key: "again" is what Rechart and Remove
    // take, and it names again.bin.
    const std::string path = Write("again.wav", synth::Tune(120, 30));
    auto first = SongImporter::Analyze(path, ImportDifficulty::Normal, {});
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(SongImporter::Store(path, first));
    fs::remove(path);

    auto hard = SongImporter::Rechart("again", ImportDifficulty::Hard, {});
    ASSERT_TRUE(hard.ok) << hard.refusal;
    EXPECT_DOUBLE_EQ(hard.bpm, first.bpm);
    EXPECT_NE(hard.chartText, first.chartText);
    // The same difficulty again gives the chart the import made.
    auto normal = SongImporter::Rechart("again", ImportDifficulty::Normal, {});
    ASSERT_TRUE(normal.ok);
    EXPECT_EQ(normal.chartText, first.chartText);

    ASSERT_TRUE(SongImporter::StoreChart(hard));
    EXPECT_EQ(SongImporter::StoredDifficulty(first.songId), ImportDifficulty::Hard);
    EXPECT_EQ(engine::ReadFile(first.chartPath), hard.chartText);

    // Cut short, or never kept: refused, and the stored chart stays.
    const fs::path analysis = dir / "data" / "DIYAnalysis" / "again.bin";
    ASSERT_TRUE(fs::exists(analysis));
    // The file still exists at half its length, so Rechart has to notice the damage from the
    // content.
    fs::resize_file(analysis, fs::file_size(analysis) / 2);
    EXPECT_FALSE(SongImporter::Rechart("again", ImportDifficulty::Easy, {}).ok);
    EXPECT_FALSE(SongImporter::Rechart("never imported", ImportDifficulty::Easy, {}).ok);
    // Compared with the hard chart, because StoreChart has already replaced the one from the
    // import at this path.
    EXPECT_EQ(engine::ReadFile(first.chartPath), hard.chartText);

    // Deleting the song takes its analysis with it.
    SongImporter::Remove("again");
    EXPECT_FALSE(fs::exists(analysis));
}

} // namespace
