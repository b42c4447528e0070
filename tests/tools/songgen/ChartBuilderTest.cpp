/*
 * Builds charts from a small score fixture and checks note times, lane changes, flag placement and
 * the text form. The expected values come from the fixture's patterns, played in the order a, b,
 * c, c on a step of 250 ms, which gives 15 notes from 0 to 7500 ms. Changing the fixture therefore
 * means working out these numbers again.
 */
#include "tools/songgen/ChartBuilder.h"

#include <gtest/gtest.h>

#include "tests/tools/songgen/SongGenTestFiles.h"

namespace songgen {
namespace {

using testing::LoadScore;

TEST(ChartBuilder, EveryKindOfNoteLandsOnTheGrid) {
    auto chart = ChartBuilder::Build(LoadScore(TT_FIXTURES_DIR "/songgen/kinds.score"));
    // a: x . b . h = = .   b: s . . . x . x x   c: x . x . x . x . (twice)
    ASSERT_EQ(chart.size(), 3u + 4u + 8u);
    // Pattern a puts notes on steps 0, 2 and 4, so at 0, 500 and 1000 ms. Pattern b begins after
    // eight steps, at 2000 ms, and its last note is seven steps later: 2000 + 7 * 250 = 3750.
    EXPECT_EQ(chart[0].startMs, 0);
    EXPECT_EQ(chart[1].startMs, 500);
    EXPECT_EQ(chart[1].action, "box");
    EXPECT_EQ(chart[2].startMs, 1000);
    EXPECT_EQ(chart[2].endMs, 1500); // held through the two '=' steps
    EXPECT_EQ(chart[3].startMs, 2000);
    EXPECT_EQ(chart[3].extend, 1);
    EXPECT_EQ(chart[6].startMs, 3750);
    for (size_t i = 0; i < chart.size(); ++i) {
        EXPECT_EQ(chart[i].startMs % 250, 0);
        if (i > 0) {
            EXPECT_GT(chart[i].startMs, chart[i - 1].startMs);
        }
        EXPECT_GE(chart[i].color, 1);
        EXPECT_LE(chart[i].color, 3);
        // Lanes stay within two of the centre at 256, and heights within one of the base at 10.
        EXPECT_LE(std::abs(chart[i].line - 256), 2);
        EXPECT_LE(std::abs(chart[i].height - 10), 1);
    }
    EXPECT_EQ(chart[0].color, 2);
    EXPECT_EQ(chart.back().extend, 0);
}

TEST(ChartBuilder, LanesOnlyChangeWhereThereIsTimeToSteer) {
    auto chart = ChartBuilder::Build(LoadScore(TT_FIXTURES_DIR "/songgen/kinds.score"));
    // The walk starts where the start record is: centre lane, base height.
    EXPECT_EQ(chart[0].line, 256);
    EXPECT_EQ(chart[0].height, 10);
    // Guards against a chart that passes the rule below simply by never changing lane.
    bool moved = false;
    for (size_t i = 1; i < chart.size(); ++i) {
        const auto& prev = chart[i - 1];
        // The gap runs from the end of a held note, or from the start of any other. The hold ends
        // at 1500 and the next note starts at 2000, so that gap is 500.
        int gap = chart[i].startMs - (prev.endMs > 0 ? prev.endMs : prev.startMs);
        if (prev.extend == 1 || gap < 200) {
            EXPECT_EQ(chart[i].line, prev.line) << "note " << i;
        }
        moved = moved || chart[i].line != prev.line;
    }
    EXPECT_TRUE(moved);
}

TEST(ChartBuilder, ThreeFlagsMarkTheStarThresholds) {
    auto chart = ChartBuilder::Build(LoadScore(TT_FIXTURES_DIR "/songgen/kinds.score"));
    std::vector<size_t> flags;
    for (size_t i = 0; i < chart.size(); ++i)
        if (chart[i].action.find("flag") != std::string::npos) flags.push_back(i);
    ASSERT_EQ(flags.size(), 3u);
    // The last flag is on the note before the final one, here index 13 of 15, at 7000 ms.
    EXPECT_EQ(flags.back(), chart.size() - 2);
    // The notes nearest a third and two thirds of the last note's time (here 500 ms apart at most).
    EXPECT_NEAR(chart[flags[0]].startMs, chart.back().startMs / 3.0, 500);
    // The last note is at 7500, so the targets are 2500 and 5000 ms.
    EXPECT_NEAR(chart[flags[1]].startMs, chart.back().startMs * 2 / 3.0, 500);
}

TEST(ChartBuilder, TextHasTheChartColumnsAndOneLineANote) {
    auto chart = ChartBuilder::Build(LoadScore(TT_FIXTURES_DIR "/songgen/kinds.score"));
    std::string text = ChartBuilder::ToText(chart);
    std::istringstream lines(text);
    std::string description, names, first;
    std::getline(lines, description);
    std::getline(lines, names);
    std::getline(lines, first);
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(names, "Line\tWidth\tHeight\tExtend\tStartTime\tEndTime\tSoundEffect\tVolume\tItem\tCondition\t"
                     "Action\tColor");
    // Action is empty for this note, hence the two tabs in a row before the colour.
    EXPECT_EQ(first, "256\t1\t10\t0\t0\t0\t0\t0\t0\t0\t\t2");
    // Two heading lines plus 15 notes make 17 line ends.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(chart.size() + 2));
    EXPECT_NE(text.find("\t1000\t1500\t"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

} // namespace
} // namespace songgen
