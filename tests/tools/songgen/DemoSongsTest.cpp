/*
 * Checks the six demo scores against their expected ids and tempos, then builds each chart and
 * tests its timing, colours and variety. Two further tests compare note density between songs and
 * read a song table row back by column name. Everything is computed in memory from the score
 * files, so no generated audio or chart is needed.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <set>

#include "tests/tools/songgen/SongGenTestFiles.h"
#include "tools/songgen/ChartBuilder.h"
#include "tools/songgen/SongTable.h"

namespace songgen {
namespace {

using testing::LoadScore;
using testing::SongScore;

// The values a score file must declare, compared exactly with what is loaded.
struct Demo {
    const char* song;
    int id;
    double bpm;
};

class DemoSongs : public ::testing::TestWithParam<Demo> {};

TEST_P(DemoSongs, FitTheCatalogueAndPlayOnTheBeat) {
    const Demo d = GetParam();
    Score s = LoadScore(SongScore(d.song));
    EXPECT_EQ(s.song, d.song);
    EXPECT_EQ(s.id, d.id);
    EXPECT_EQ(s.bpm, d.bpm);
    EXPECT_GE(s.LengthSeconds(), 60.0);
    EXPECT_LE(s.LengthSeconds(), 120.0);

    auto chart = ChartBuilder::Build(s);
    ASSERT_GE(chart.size(), 40u);
    // Kept as a fraction, because a step need not be a whole number of milliseconds. With a step
    // of 166.67, the second step falls at 333.33 and is stored as 333, which is within the 0.5
    // allowed below.
    const double stepMs = s.StepSeconds() * 1000;
    std::set<std::string> kinds;
    for (size_t i = 0; i < chart.size(); ++i) {
        const auto& n = chart[i];
        // Every note sits on the grid, to the rounding of a millisecond.
        EXPECT_NEAR(n.startMs, std::round(n.startMs / stepMs) * stepMs, 0.5) << i;
        if (i > 0) {
            // A note must start strictly after the previous one, or after its end if that one is
            // held, so holds never overlap what follows.
            EXPECT_GT(n.startMs, chart[i - 1].endMs > 0 ? chart[i - 1].endMs : chart[i - 1].startMs) << i;
        }
        EXPECT_GE(n.color, 1);
        EXPECT_LE(n.color, s.colors);
        // No note may start in the tail, the closing stretch of the song.
        EXPECT_LT(n.startMs / 1000.0, s.LengthSeconds() - s.tail);
        if (n.extend == 1) kinds.insert("stretch");
        if (n.endMs > 0) kinds.insert("hold");
        if (n.action.find("box") != std::string::npos) kinds.insert("box");
        if (n.line != 256) kinds.insert("lane");
    }
    // Exact equality means every song must use all four kinds at least once.
    EXPECT_EQ(kinds, (std::set<std::string>{"box", "hold", "lane", "stretch"}));

    double start = 0, end = 0;
    SongTable::PreviewSpan(s, start, end);
    EXPECT_GT(end - start, 15.0);
    EXPECT_LE(end, s.LengthSeconds());
}

INSTANTIATE_TEST_SUITE_P(All, DemoSongs,
                         ::testing::Values(Demo{"song01", 1001, 90}, Demo{"song02", 1002, 100},
                                           Demo{"song03", 1003, 112}, Demo{"song04", 1004, 124},
                                           Demo{"song05", 1005, 140}, Demo{"song06", 1006, 160}));

// Density is notes per second over the whole song, so a longer song does not count as harder just
// for having more notes. Only songs 1, 4 and 6 are compared, which leaves the order of their
// neighbours free.
TEST(DemoSongs, HarderSongsAskForMore) {
    auto density = [](const char* song) {
        Score s = LoadScore(SongScore(song));
        return static_cast<double>(ChartBuilder::Build(s).size()) / s.LengthSeconds();
    };
    EXPECT_LT(density("song01"), density("song04"));
    EXPECT_LT(density("song04"), density("song06"));
}

TEST(SongTable, RowsCarryEveryFieldAndTheSongsNames) {
    Score s = LoadScore(SongScore("song01"));
    std::string text = SongTable::ToText({s});
    std::istringstream lines(text);
    std::string description, names, row;
    std::getline(lines, description);
    std::getline(lines, names);
    std::getline(lines, row);
    auto cells = [](const std::string& line) {
        std::vector<std::string> out;
        std::string cell;
        std::istringstream in(line);
        while (std::getline(in, cell, '\t'))
            out.push_back(cell);
        // getline yields nothing after a final tab, so the empty last cell is added by hand: "a",
        // tab, "b", tab must give three cells, not two.
        if (!line.empty() && line.back() == '\t') out.push_back("");
        return out;
    };
    auto header = cells(names), values = cells(row);
    ASSERT_EQ(header.size(), 29u);
    // With equal sizes, a position found in the header is also valid in the row.
    ASSERT_EQ(values.size(), header.size());
    // Looks a cell up by column name, which must be one of the header's.
    auto value = [&](const std::string& field) {
        return values[static_cast<size_t>(std::find(header.begin(), header.end(), field) - header.begin())];
    };
    EXPECT_EQ(value("SongId"), "1001");
    EXPECT_EQ(value("SortId"), "1");
    EXPECT_EQ(value("Name"), "Paper Lanterns");
    EXPECT_EQ(value("Author"), "Juniper Vale");
    EXPECT_EQ(value("Note"), "song01");
    EXPECT_EQ(value("File"), "song01");
    EXPECT_EQ(value("BPM"), "90");
    EXPECT_EQ(cells(description).size(), header.size());
}

} // namespace
} // namespace songgen
