/*
 * Feeds short tab-separated charts to the parser as strings and checks the records, status and
 * error text that come back. The parsed array begins with a start record that no chart row
 * supplies, so a chart of n notes gives n + 1 records and records[1] is the first note. Numbering
 * and neighbour links are a separate step, made by Link on the parsed array. The tests of
 * RoadPosition and CheckTempo need no chart and call the arithmetic directly.
 */
#include "game/level/RingData.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"

namespace {

// Column names are taken from the second of these lines; the first is only a caption, and other
// tests put a bare "d" in its place. Rows appended to this header fill twelve cells in this order.
const char* kHeader =
    "lane\twidth\theight\textend\tstart\tend\tsfx\tvol\titem\tcond\taction\tcolour\n"
    "Line\tWidth\tHeight\tExtend\tStartTime\tEndTime\tSoundEffect\tVolume\tItem\tCondition\tAction\tColor\n";

TEST(RingData, StartRecordIsACentreTileFromMinusOneSecond) {
    const auto start = RingData::MakeStartRecord();
    EXPECT_EQ(start->Line, 256);
    EXPECT_FLOAT_EQ(start->Width, 1.0f);
    EXPECT_EQ(start->Height, 10);
    EXPECT_EQ(start->ExtendType(), ExtendType::Extend);
    EXPECT_EQ(start->StartTime, -1000);
    EXPECT_EQ(start->EndTime, 0);
    EXPECT_EQ(start->Color, 1);
    EXPECT_EQ(start->SoundEffect + start->Volume + start->Item + start->Condition + start->Num, 0);
    EXPECT_TRUE(start->Action.empty());
}

TEST(RingData, OneNoteChartGivesStartRecordAndNoteLinked) {
    const std::string chart = std::string(kHeader) + "257\t1.5\t11\t0\t1000\t0\t3\t80\t2\t1\tbox|flag\t2\r\n";
    auto parsed = RingData::ParseChart(chart);
    ASSERT_TRUE(parsed.IsOk());
    const RingDataArray& records = parsed.Value();
    ASSERT_EQ(records.size(), 2u);
    // Parsing leaves Num at 0. Link numbers the records from 1 and joins neighbours, so the checks
    // on Num, NextRingData and lastRingData need this call first.
    RingData::Link(records);

    const RingData& start = *records[0];
    const RingData& note = *records[1];
    EXPECT_EQ(start.StartTime, -1000);
    EXPECT_EQ(start.Num, 1);
    EXPECT_EQ(note.Num, 2);
    EXPECT_EQ(start.NextRingData.lock(), records[1]);
    EXPECT_EQ(note.lastRingData.lock(), records[0]);
    EXPECT_TRUE(start.lastRingData.expired());
    EXPECT_TRUE(note.NextRingData.expired()) << "the last record ends the level";

    EXPECT_EQ(note.Line, 257);
    EXPECT_FLOAT_EQ(note.Width, 1.5f);
    EXPECT_EQ(note.Height, 11);
    EXPECT_EQ(note.ExtendType(), ExtendType::NonExtend);
    EXPECT_EQ(note.StartTime, 1000);
    EXPECT_EQ(note.SoundEffect, 3);
    EXPECT_EQ(note.Volume, 80);
    EXPECT_EQ(note.Item, 2);
    EXPECT_EQ(note.Condition, 1);
    EXPECT_EQ(note.Action, "box|flag");
    EXPECT_EQ(note.Color, 2);
    EXPECT_FLOAT_EQ(note.OffsetX(0.6f), 0.6f);
    EXPECT_FLOAT_EQ(note.OffsetY(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(start.OffsetX(0.6f), 0.0f);
    EXPECT_FLOAT_EQ(start.OffsetY(0.5f), 0.0f);
}

TEST(RingData, ColumnsInAnyOrderAndMissingOnesReadZero) {
    const char* chart = "d\nStartTime\tAction\tLine\tFlyGravity\tNum\n"
                        "500\tflag\t255\t9.5\t40\n"
                        "750\t\t256\t\t\n";
    auto parsed = RingData::ParseChart(chart);
    ASSERT_TRUE(parsed.IsOk());
    const RingDataArray& records = parsed.Value();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1]->StartTime, 500);
    EXPECT_EQ(records[1]->Line, 255);
    EXPECT_EQ(records[1]->Action, "flag");
    EXPECT_EQ(records[1]->Height, 0);
    EXPECT_FLOAT_EQ(records[1]->Width, 0.0f);
    EXPECT_EQ(records[1]->Color, 0);
    // Only chart columns are read; the builder's own fields never come from a chart.
    EXPECT_FLOAT_EQ(records[1]->FlyGravity, 0.0f);
    EXPECT_EQ(records[1]->Num, 0);
    EXPECT_TRUE(records[2]->Action.empty());
}

TEST(RingData, RoadPositionAt120Bpm) {
    // 120 beats in 60000 ms is 0.002 beats per ms, and a beat is 8 road units, so 1000 ms gives
    // 0.002 * 1000 * 8 = 16.
    const float bpm = 120.0f / 60000.0f; // beats per millisecond
    struct Case {
        int32_t timeMs;
        // Fractions are cut toward zero on both sides: 62 ms is 0.992 units and gives 0, 63 ms is
        // 1.008 and gives 1, and -63 ms gives -1 where rounding down would give -2.
        int32_t position;
    } cases[] = {{1000, 16}, {1001, 16}, {-1000, -16}, {2000, 32}, {0, 0}, {62, 0}, {63, 1}, {-63, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(RingData::RoadPosition(bpm, c.timeMs), c.position) << c.timeMs;
    // A held note from 1000 to 2000 ms covers road units 16 to 32.
    EXPECT_EQ(RingData::RoadPosition(bpm, 2000) - RingData::RoadPosition(bpm, 1000), 16);
}

TEST(RingData, RoadPositionOfANonsenseTempoStaysDefined) {
    // Converting a NaN or a float outside the int32 range to an integer is undefined in C++, so
    // these results are pinned: too large gives INT32_MAX, too small gives INT32_MIN and NaN gives
    // 0.
    EXPECT_EQ(RingData::RoadPosition(1e30f, 1000), INT32_MAX);
    EXPECT_EQ(RingData::RoadPosition(-1e30f, 1000), INT32_MIN);
    EXPECT_EQ(RingData::RoadPosition(std::numeric_limits<float>::quiet_NaN(), 1000), 0);
}

TEST(RingData, HeldNotesAndOddExtendValuesAreCarried) {
    const std::string chart = std::string(kHeader) + "256\t1\t10\t0\t1000\t2000\t0\t0\t0\t0\t\t1\n" +
                              "256\t1\t10\t3\t2500\t0\t0\t0\t0\t0\tbox\t1\n";
    auto parsed = RingData::ParseChart(chart);
    ASSERT_TRUE(parsed.IsOk());
    const RingDataArray& records = parsed.Value();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1]->EndTime, 2000);
    // Extend keeps the raw 3, and ExtendType() must not fold it into either named type, so code
    // that branches on the type has to allow for a third answer.
    EXPECT_EQ(records[2]->Extend, 3);
    EXPECT_NE(records[2]->ExtendType(), ExtendType::Extend);
    EXPECT_NE(records[2]->ExtendType(), ExtendType::NonExtend);
}

TEST(RingData, UnreadableChartsGiveNoTimeline) {
    engine::LogCapture log;
    // Missing means there was no note to read, as with an empty text or a header without rows;
    // Failed means there was a note but it was refused.
    EXPECT_EQ(RingData::ParseChart("").Status(), TernGames::TableStatus::Missing);
    EXPECT_EQ(RingData::ParseChart(kHeader).Status(), TernGames::TableStatus::Missing);
    const std::string badTime = std::string(kHeader) + "256\t1\t10\t0\t1000.5\t0\t0\t0\t0\t0\t\t1\n";
    EXPECT_EQ(RingData::ParseChart(badTime).Status(), TernGames::TableStatus::Failed);
    // Row and Column count from 1 and Row includes the two header lines, so the first note is row
    // 3 and StartTime is column 5. A fraction is refused rather than cut to 1000.
    EXPECT_TRUE(log.Contains("ParseError: Row=3 Column=5 Name=StartTime Want=int32 Get=1000.5"));
}

TEST(RingData, HeldRecordOutlivesTheDroppedArrayAndItsLinksNeverDangle) {
    const std::string chart = std::string(kHeader) + "256\t1\t10\t0\t1000\t0\t0\t0\t0\t0\t\t1\n" +
                              "256\t1\t10\t0\t1500\t0\t0\t0\t0\t0\t\t1\n";
    // kept shares ownership of one note, while start only watches the start record and so can tell
    // that it was destroyed without keeping it alive.
    std::shared_ptr<RingData> kept;
    std::weak_ptr<RingData> start;
    {
        RingDataArray records = RingData::ParseChart(chart).Value();
        RingData::Link(records);
        kept = records[1];
        start = records[0];
    }
    // A tile still holding its record keeps it readable after the level dropped the array.
    EXPECT_EQ(kept->StartTime, 1000);
    EXPECT_EQ(kept->Num, 2);
    // The start record was the array's alone: the link to it reads as empty instead of dangling.
    EXPECT_TRUE(start.expired());
    EXPECT_TRUE(kept->lastRingData.expired());
    // The chart's notes are kept together, so the next one is still there.
    const auto next = kept->NextRingData.lock();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->StartTime, 1500);
}

TEST(RingData, EveryNumberColumnIsBoundedSoSumsCannotOverflow) {
    engine::LogCapture log;
    // Times are accepted at 7200000 ms and refused at 7200001. Line and Height are accepted 10000
    // away from the start record's 256 and 10, but INT32_MIN is refused in both, since subtracting
    // 256 or 10 from it would overflow.
    struct Case {
        const char* row;
        bool ok;
    } cases[] = {
        {"256\t1\t10\t0\t7200000\t0\t0\t0\t0\t0\t\t1", true}, // two hours in
        {"256\t1\t10\t0\t-7200000\t7200000\t0\t0\t0\t0\t\t1", true},
        {"256\t1\t10\t0\t7200001\t0\t0\t0\t0\t0\t\t1", false},
        {"256\t1\t10\t0\t1000\t2147483647\t0\t0\t0\t0\t\t1", false},
        {"-2147483648\t1\t10\t0\t1000\t0\t0\t0\t0\t0\t\t1", false},
        {"10256\t1\t10010\t0\t1000\t0\t0\t0\t0\t0\t\t1", true},
        {"256\t1\t-2147483648\t0\t1000\t0\t0\t0\t0\t0\t\t1", false},
        {"256\t1e30\t10\t0\t1000\t0\t0\t0\t0\t0\t\t1", false},
        // Carried columns and the colour only ever index or compare: any int32 is fine.
        {"256\t1\t10\t-2147483648\t1000\t0\t-2147483648\t2147483647\t0\t0\t\t-2147483648", true},
    };
    for (const Case& c : cases) {
        auto parsed = RingData::ParseChart(std::string(kHeader) + c.row + "\n");
        EXPECT_EQ(parsed.IsOk(), c.ok) << c.row << ": " << parsed.Error();
        if (!c.ok) {
            // The text is checked as well, so a row refused for some other reason does not pass as
            // a range refusal.
            EXPECT_NE(parsed.Error().find("is out of range"), std::string::npos) << parsed.Error();
        }
    }
}

TEST(RingData, TheNamesRowMustNameChartColumnsAndTheNoteTimes) {
    engine::LogCapture log;
    EXPECT_EQ(RingData::ParseChart("hello\nworld\n").Status(), TernGames::TableStatus::Failed);
    EXPECT_EQ(RingData::ParseChart("d\nLine\tHeight\n256\t10\n").Status(), TernGames::TableStatus::Failed);
    EXPECT_TRUE(log.Contains("chart: the required column StartTime is missing from the header"));
    EXPECT_TRUE(RingData::ParseChart("d\nStartTime\n1000\n").IsOk()) << "StartTime alone is a chart";
    // The names row is the second line that is not blank, whatever ends the lines.
    EXPECT_EQ(RingData::ParseChart("\r\n\nd\r\n\r\nLine\tHeight\r256\t10\n").Status(),
              TernGames::TableStatus::Failed);
    EXPECT_TRUE(RingData::ParseChart("\n\rd\r\n\nStartTime\r\n\r\n1000").IsOk());
    // Only one line here is not blank, so it counts as the caption and no names row follows: the
    // result is Missing, not Failed.
    EXPECT_EQ(RingData::ParseChart("\n\nStartTime\n\n").Status(), TernGames::TableStatus::Missing);
}

TEST(RingData, NoteTimesMustRise) {
    engine::LogCapture log;
    const std::string same = std::string(kHeader) + "256\t1\t10\t0\t1000\t0\t0\t0\t0\t0\t\t1\n" +
                             "256\t1\t10\t0\t1000\t0\t0\t0\t0\t0\tbox\t1\n";
    auto parsed = RingData::ParseChart(same);
    EXPECT_EQ(parsed.Status(), TernGames::TableStatus::Failed);
    // The message numbers chart notes from 1 and leaves out the start record, unlike Num, where
    // the first note is 2. Equal times are refused as well as falling ones.
    EXPECT_EQ(parsed.Error(), "note 2 (StartTime 1000) does not come after note 1 (StartTime 1000): note times must rise");
    const std::string back = std::string(kHeader) + "256\t1\t10\t0\t2000\t0\t0\t0\t0\t0\t\t1\n" +
                             "256\t1\t10\t0\t1999\t0\t0\t0\t0\t0\t\t1\n";
    EXPECT_EQ(RingData::ParseChart(back).Status(), TernGames::TableStatus::Failed);
    // The first note may come before the start record's second of run-up.
    EXPECT_TRUE(RingData::ParseChart(std::string(kHeader) + "256\t1\t10\t0\t-1500\t0\t0\t0\t0\t0\t\t1\n").IsOk());
}

// A chart of n notes gap ms apart from 1000 ms, each with the given action and end time.
std::string Chart(int n, int gap, const std::string& action = "", int endTime = 0) {
    std::string text = kHeader;
    for (int i = 0; i < n; ++i)
        text += "256\t1\t10\t0\t" + std::to_string(1000 + i * gap) + "\t" + std::to_string(endTime) +
                "\t0\t0\t0\t0\t" + action + "\t1\n";
    return text;
}

// The limits of a whole chart, each at its bound and one past it, refused with the limit named.
TEST(RingData, AChartIsBoundedInNotesItemsSpacingAndEndTimes) {
    engine::LogCapture log;
    // "box|flag" is two items, so MaxChartItems / 2 = 2500 notes reach the limit of 5000 exactly
    // and the extra row goes one past it. That row starts at 999999 ms, after the last generated
    // note at 1000 + 2499 * 25 = 63475 ms, so the rule on rising times cannot be what refuses it.
    struct Case {
        const char* what;
        std::string chart;
        const char* refusal; // nullptr: accepted
    } cases[] = {
        {"most notes", Chart(RingData::MaxNotes, 25), nullptr},
        {"one note too many", Chart(RingData::MaxNotes + 1, 25), "at most 20000 make one song"},
        {"most items", Chart(RingData::MaxChartItems / 2, 25, "box|flag"), nullptr},
        {"one item too many", Chart(RingData::MaxChartItems / 2, 25, "box|flag") + "256\t1\t10\t0\t999999\t0\t0\t0\t0\t0\tbox\t1\n",
         "more than 5000 boxes and flags in all"},
        {"notes one step apart", Chart(3, RingData::MinNoteGapMs), nullptr},
        {"notes closer than a step", Chart(3, RingData::MinNoteGapMs - 1), "ms (one physics step) apart"},
        {"8000 notes 1 ms apart", Chart(8000, 1), "comes 1 ms after note 1"},
        {"a held note", Chart(1, 20, "", 1500), nullptr},
        {"a negative EndTime", Chart(1, 20, "", -5), "note 1 has a negative EndTime (-5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = RingData::ParseChart(c.chart);
        if (!c.refusal) {
            EXPECT_TRUE(parsed.IsOk()) << parsed.Error();
            continue;
        }
        ASSERT_EQ(parsed.Status(), TernGames::TableStatus::Failed);
        EXPECT_NE(parsed.Error().find(c.refusal), std::string::npos) << parsed.Error();
    }
}

TEST(RingData, TempoBounds) {
    // CheckTempo gives an empty result for a tempo it accepts and the refusal text otherwise. The
    // last value is turned into beats per millisecond and back, and must still pass at the upper
    // bound.
    for (float bpm : {20.f, 120.f, 1000.f, 1000.f / 60000.f * 60000.f})
        EXPECT_FALSE(RingData::CheckTempo(bpm)) << bpm;
    // NaN compares false with every number, so a check written only as "below 20 or above 1000"
    // would let it through.
    for (float bpm : {19.9f, 1000.5f, 0.f, -90.f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()})
        EXPECT_TRUE(RingData::CheckTempo(bpm)) << bpm;
    EXPECT_EQ(*RingData::CheckTempo(1e6f), "the tempo 1e+06 BPM is out of range (20 to 1000)");
}

} // namespace
