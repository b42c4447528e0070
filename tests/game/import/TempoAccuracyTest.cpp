/*
 * Measures how well import reads the tempo of drum loops and of the built-in demo songs. Each loop
 * is rendered from a step pattern that also yields the true beat times, saved as WAV and analyzed;
 * the tempo, the first beat and the tiles are then held against those times. The demo songs are
 * compared with the bpm line of their score files instead.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "game/import/ChartGenerator.h"
#include "game/import/SongImporter.h"
#include "tests/game/import/SynthAudio.h"

namespace fs = std::filesystem;
using namespace TernGames;

namespace {

// Loops a listener would tap at one tempo only. Add a pattern here and a row below to widen the set.
const synth::DrumPattern kFourOnTheFloor{"four-on-the-floor", 4, "x...x...x...x...", "....x.......x...",
                                         "..x...x...x...x."};
// Eight steps at two per beat make four beats with one snare, on the third. Hearing that snare as
// a second beat would halve the tempo, 70 to 35.
const synth::DrumPattern kHalfTime{"half-time", 2, "x.....x.", "....x...", "x.x.x.x."};
// The second kick is on step 10, halfway between the third and fourth beats, so kicks alone do not
// mark the beat.
const synth::DrumPattern kBreakbeat{"breakbeat", 4, "x.........x.....", "....x.......x...",
                                    "x.x.x.x.x.x.x.x."};
// Six steps make a bar of three beats; DrumLoop takes the bar length from the kick string.
const synth::DrumPattern kWaltz{"waltz", 2, "x.....", "..x.x.", "x.x.x."};
const synth::DrumPattern kPop{"pop", 2, "x...x.x.", "..x...x.", "xxxxxxxx"};
// Odd steps come a third of a step late, two thirds into the beat: at 150 BPM a beat is 0.4 s and
// the hat falls at 0.267 s instead of 0.2 s.
const synth::DrumPattern kSwing{"swing", 2, "x...x...", "..x...x.", "x.xxx.xx", 1.0 / 3.0};

struct AccuracyCase {
    const synth::DrumPattern* pattern;
    double bpm;
    double start; // seconds of silence before the first beat
};

// Pattern and whole BPM together form the test name, so no pair may appear twice.
const AccuracyCase kCases[] = {
    {&kFourOnTheFloor, 124, 0.4}, {&kFourOnTheFloor, 132, 1.1}, {&kFourOnTheFloor, 174, 0.7},
    {&kFourOnTheFloor, 90, 0.25}, {&kHalfTime, 70, 0.9},         {&kHalfTime, 86, 0.3},
    {&kHalfTime, 140, 1.3},       {&kBreakbeat, 174, 0.6},       {&kBreakbeat, 160, 1.7},
    {&kBreakbeat, 96, 0.2},       {&kWaltz, 84, 0.5},            {&kWaltz, 150, 1.0},
    {&kWaltz, 180, 0.35},         {&kPop, 100, 0.8},             {&kPop, 76, 0.45},
    {&kPop, 118, 1.5},            {&kPop, 190, 0.6},             {&kSwing, 110, 0.3},
    {&kSwing, 72, 1.2},           {&kSwing, 150, 0.55},
};

class TempoAccuracyTest : public ::testing::TestWithParam<AccuracyCase> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tt_tempo_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

double Nearest(const std::vector<double>& times, double t) {
    double best = 1e9;
    for (double x : times)
        best = std::min(best, std::abs(x - t));
    return best;
}

TEST_P(TempoAccuracyTest, ReadsTheTempoAListenerTaps) {
    const AccuracyCase& c = GetParam();
    auto s = synth::Silence(30);
    const auto beats = synth::DrumLoop(s, *c.pattern, c.bpm, c.start, 30);
    const std::string path = (dir / "loop.wav").string();
    ASSERT_TRUE(synth::WriteWav(path, s));
    // On Easy the tiles are expected on whole beats only, so a tile on a half beat counts as off
    // below.
    auto r = SongImporter::Analyze(path, ImportDifficulty::Easy, {});
    ASSERT_TRUE(r.ok) << r.refusal;
    EXPECT_NEAR(r.bpm, c.bpm, c.bpm * 0.04) << c.pattern->name << " at " << c.bpm;
    // The first beat lies on a true beat.
    EXPECT_LT(Nearest(beats, r.phase), 0.030) << c.pattern->name << " phase " << r.phase;
    // Strays are counted so that a failure prints one total instead of a line per tile.
    int off = 0;
    for (const auto& n : r.chart)
        if (Nearest(beats, n.startMs / 1000.0) > 0.030) ++off;
    EXPECT_EQ(off, 0) << c.pattern->name << " at " << c.bpm << ": " << off << " of " << r.chart.size()
                      << " tiles off the beats";
}

INSTANTIATE_TEST_SUITE_P(Loops, TempoAccuracyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AccuracyCase>& info) {
                             std::string name = info.param.pattern->name;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, giving four_on_the_floor_124.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + "_" + std::to_string(static_cast<int>(info.param.bpm));
                         });

// The built-in demo songs, at the tempo their scores are written in.
TEST(DemoSongTempoTest, ReadsEachDemoSongsTempo) {
    for (int i = 1; i <= 6; ++i) {
        const std::string song = "song0" + std::to_string(i);
        std::ifstream score(std::string(TT_SOURCE_DIR) + "/content/songs/" + song + ".score");
        ASSERT_TRUE(score) << song;
        double bpm = 0;
        for (std::string line; std::getline(score, line);) {
            std::istringstream words(line);
            std::string key;
            if (words >> key && key == "bpm") words >> bpm;
        }
        // bpm stays 0 when the score has no such line, and the test stops here.
        ASSERT_GT(bpm, 0) << song;
        // The audio is read from the build folder, so it must have been made before this test
        // runs.
        const std::string audio = std::string(TT_BINARY_DIR) + "/songs/Sounds/Songs/" + song + ".mp3";
        auto r = SongImporter::Analyze(audio, ImportDifficulty::Normal, {});
        ASSERT_TRUE(r.ok) << song << " " << r.refusal;
        EXPECT_NEAR(r.bpm, bpm, bpm * 0.04) << song;
    }
}

} // namespace
