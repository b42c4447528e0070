/*
 * Pins down how Score::Parse treats bad and good score texts. The parameterised cases feed it one
 * faulty text each and look for a fragment of the message; the single test parses a full score and
 * checks chords, joined lines, bar count and length.
 */
#include "tools/songgen/Score.h"

#include <gtest/gtest.h>

namespace songgen {
namespace {

// The error field is a fragment searched for in the message, so wording around it may change
// without breaking a case. Line numbers count from 1.
struct BadScore {
    const char* text;
    const char* error;
};

class ScoreErrors : public ::testing::TestWithParam<BadScore> {};

TEST_P(ScoreErrors, AreRefusedWithTheLineThatCausedThem) {
    std::string error;
    EXPECT_FALSE(Score::Parse(GetParam().text, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreErrors,
    ::testing::Values(BadScore{"song s\ntempo 90\n", "line 2: unknown key tempo"},
                      BadScore{"song s\nsection a 1\n chords D Hm\n", "line 3: unknown chord Hm"},
                      BadScore{"song s\nsection a 1\n notes x.y.\n", "line 3: 'y' is not a notes step"},
                      BadScore{"song s\nsection a 1\n melody 1 9 .\n", "line 3: '9' is not a melody token"},
                      BadScore{"song s\nsection a 1\n bass r q\n", "line 3: 'q' is not a bass token"},
                      BadScore{"song s\nsound lead kazoo\n", "line 2: bad value for sound"},
                      BadScore{"song s\nbpm fast\n", "line 2: bad value for bpm"},
                      BadScore{"song s\nsection a 1\nform a b\n", "form entry b names no section"},
                      BadScore{"song s\nsection a 1\nform a:0\n", "form entry a:0 names no section"},
                      BadScore{"section a 1\nform a\n", "no song name"},
                      BadScore{"song s\nsection a 1\n", "no form"}));

TEST(Score, SharpsAreNotCommentsAndRepeatedLinesJoin) {
    std::string error;
    // A '#' followed by a space opens a comment here, while "F#", "C#7" and even the free-standing
    // "#4" must survive as music.
    auto s = Score::Parse("song s   # the name\nkey F# minor\nsection a 2\n chords F#m C#7:2 D:2 # two bars\n"
                          " melody #4 5' 6, -\n melody . . . .\n notes x...\n notes ..x.\nform a a:1\n",
                          error);
    // Stops the test here on failure, since the lines below dereference the result.
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->song, "s");
    EXPECT_EQ(s->tonic, 6);
    EXPECT_TRUE(s->minor);
    const Section& a = s->sections[0];
    ASSERT_EQ(a.chords.size(), 3u);
    EXPECT_EQ(a.chords[1].root, 1);
    EXPECT_EQ(a.chords[1].intervals, (std::vector<int>{0, 4, 7, 10}));
    EXPECT_EQ(a.chords[1].beats, 2);
    // Four tokens from each of the two melody lines.
    EXPECT_EQ(a.tokens.at("melody").size(), 8u);
    EXPECT_EQ(a.steps.at("notes"), "x.....x.");
    // "a:1" plays one bar of the two.
    EXPECT_EQ(s->Bars().size(), 3u);
    // Three bars of four beats at 0.5 s make 6 s, and the fixed 2 s on top gives 8.
    EXPECT_DOUBLE_EQ(s->LengthSeconds(), 3 * 4 * 0.5 + 2.0);
}

} // namespace
} // namespace songgen
