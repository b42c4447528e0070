/*
 * Drives the chart simulator through RunSimulate, which reads a chart file and answers with an
 * exit status and printed output, and SimulateChart, which takes the chart's text and returns a
 * SimulateResult. Status 0 is a finished run, 1 a failed one, and 2 a chart, tempo or asset set
 * that cannot be played. Finished and failed runs are checked through their JSON report, refusals
 * mostly through their problem text. The resource roots are shared by the whole process, and the
 * fixture sets them again before each test, so a test may replace them without restoring them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <unistd.h>
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/Simulator.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "game/level/CameraMgr.h"
#include "game/level/PlayerMgr.h"
#include "game/level/RingData.h"

namespace {

std::string Fixture(const char* name) {
    return std::string(TT_FIXTURES_DIR) + "/level/" + name;
}

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots(
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
    }
};

TEST_F(SimulatorTest, ReportsEveryRecordAsOneJsonObject) {
    testing::internal::CaptureStdout();
    int status = RunSimulate({.chartPath = Fixture("mixed.txt"), .bpm = 120.f, .steer = true, .json = true});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    // With exceptions off, bad JSON gives a discarded value, which is_object() rejects, so the
    // test fails with the output shown instead of throwing.
    auto j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << out;
    for (const char* key :
         {"result", "hits", "revives", "coins", "stars_passed", "play_time_s", "steps", "records"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["result"], "finished");
    EXPECT_EQ(j["coins"], 200);
    ASSERT_EQ(j["records"].size(), 13u);
    EXPECT_EQ(j["records"][9]["kind"], "none");
    EXPECT_TRUE(j["records"][9]["x_error"].is_null());
    EXPECT_EQ(j["records"][7]["kind"], "held");
    EXPECT_EQ(j["records"][5]["kind"], "stretch");
}

TEST_F(SimulatorTest, TheLastTapIsJudgedAfterTheRunnerComesDownOnIt) {
    // The run's end and the jump onto the last tile fall on the same moment; these stopped the runner
    // one step above its tile.
    struct Case {
        std::string chart;
        float bpm;
    };
    for (const Case& c : {Case{Fixture("last_tap.txt"), 120.f}, Case{Fixture("last_tap.txt"), 180.f},
                          Case{std::string(TT_BINARY_DIR) + "/songs/Notes/song02.txt", 150.f}}) {
        SCOPED_TRACE(c.chart + " at " + std::to_string(c.bpm));
        testing::internal::CaptureStdout();
        const int status = RunSimulate({.chartPath = c.chart, .bpm = c.bpm, .steer = true, .json = true});
        auto j = nlohmann::json::parse(testing::internal::GetCapturedStdout(), nullptr, false);
        EXPECT_EQ(status, 0);
        ASSERT_TRUE(j.is_object());
        ASSERT_FALSE(j["records"].empty());
        const auto& last = j["records"].back();
        EXPECT_EQ(last["kind"], "tap");
        EXPECT_EQ(last["landed"], true);
        // start_ms is in milliseconds and play_time_s in seconds: a last tap at 2000 ms needs a
        // play time over 2.04 s, so the run must go on past the tap's own moment.
        EXPECT_GT(j["play_time_s"].get<float>(), last["start_ms"].get<float>() / 1000.f + 0.04f);
        for (const auto& r : j["records"]) {
            if (r["kind"] == "none") continue;
            EXPECT_TRUE(r["landed"].get<bool>()) << "record " << r["num"];
        }
    }
}

TEST_F(SimulatorTest, UnusableChartsExitWithStatusTwo) {
    testing::internal::CaptureStderr();
    // The third chart is the one that finishes in the first test, so its tempo of 0 alone makes it
    // unusable. One capture spans all three runs, but only the first file's name is looked for in
    // it.
    EXPECT_EQ(RunSimulate({.chartPath = Fixture("bad_cell.txt"), .bpm = 120.f}), 2);
    EXPECT_EQ(RunSimulate({.chartPath = Fixture("no_such_chart.txt"), .bpm = 120.f}), 2);
    EXPECT_EQ(RunSimulate({.chartPath = Fixture("mixed.txt"), .bpm = 0.f}), 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("bad_cell.txt"), std::string::npos) << err;
}

TEST_F(SimulatorTest, AnUnsteeredRunThatFailsTwiceReportsBothHits) {
    testing::internal::CaptureStdout();
    // Without steering the first hit spends the one revive and the second ends the run, so revives
    // is 1 while hits holds 2 records.
    int status = RunSimulate(
        {.chartPath = Fixture("far_lane_change.txt"), .bpm = 120.f, .steer = false, .json = true});
    auto j = nlohmann::json::parse(testing::internal::GetCapturedStdout(), nullptr, false);
    EXPECT_EQ(status, 1);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["result"], "failed");
    EXPECT_EQ(j["revives"], 1);
    EXPECT_EQ(j["hits"].size(), 2u);

    // The report says why in one line too, naming the same records.
    const auto text = engine::ReadFile(Fixture("far_lane_change.txt"));
    ASSERT_TRUE(text);
    // SimulateChart takes the text itself, so chartPath stays empty. The expected problem is built
    // from the first run's hits, which works only if the same chart and options give the same hits
    // again.
    const SimulateResult r =
        SimulateChart(*text, {.chartPath = "", .bpm = 120.f, .steer = false, .json = true, .verbose = false});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.problem, "obstacle hits at records " + std::to_string(j["hits"][0].get<int>()) + ", " +
                             std::to_string(j["hits"][1].get<int>()));
}

TEST_F(SimulatorTest, AnEightMinuteSongStillLandsOnEveryTile) {
    // Far along the road a float position summed step by step had drifted a tile's length off the tiles,
    // placed from the note times: from about seven minutes in at 120 BPM the runner came down beside every
    // other tile, and after sixteen it hit the obstacle strips.
    std::string chart = "lane\theight\tstretch\tstart\tend\titems\tcolour\twidth\n"
                        "Line\tHeight\tExtend\tStartTime\tEndTime\tAction\tColor\tWidth\n";
    // Notes from 2 s to 480 s, one each 250 ms, which is half a beat at 120 BPM: (480000 - 2000) /
    // 250 + 1 = 1913 notes.
    for (int t = 2000; t <= 480000; t += 250)
        chart += "256\t10\t0\t" + std::to_string(t) + "\t0\t\t1\t1\n";
    const SimulateResult r =
        SimulateChart(chart, {.chartPath = "", .bpm = 120.f, .steer = true, .json = true, .verbose = false});
    EXPECT_EQ(r.status, 0) << r.problem;
    const auto j = nlohmann::json::parse(r.reportJson, nullptr, false);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["result"], "finished");
    EXPECT_GT(j["play_time_s"].get<float>(), 480.f);
    int missed = 0, first = 0;
    // The order of the conditions matters: missed++ runs only for a record that did not land, so
    // missed counts the misses and first keeps the number of the earliest one.
    for (const auto& rec : j["records"])
        if (rec["kind"] != "none" && !rec["landed"].get<bool>() && missed++ == 0) first = rec["num"];
    EXPECT_EQ(missed, 0) << "the first tile missed: record " << first;
}

const char* kHeader = "lane\theight\tstretch\tstart\tend\titems\tcolour\twidth\n"
                      "Line\tHeight\tExtend\tStartTime\tEndTime\tAction\tColor\tWidth\n";

SimulateResult Simulate(const std::string& chart, float bpm = 120.f) {
    return SimulateChart(chart, {.chartPath = "", .bpm = bpm, .steer = true, .json = true, .verbose = false});
}

// Every line it prints is short and safe on a terminal.
void ExpectOneCleanLine(const std::string& problem) {
    EXPECT_LE(problem.size(), 300u) << problem.substr(0, 300);
    // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and fail
    // c >= 0x20. Such bytes pass here; only those below 0x20 and 0x7F are refused.
    for (unsigned char c : problem)
        ASSERT_TRUE(c >= 0x20 && c != 0x7F) << "control byte " << int(c) << " in: " << problem.substr(0, 300);
}

TEST_F(SimulatorTest, ChartsThatAreNotChartsOrWouldBuildAnEndlessRoadAreUnusable) {
    engine::LogCapture quiet;
    const std::string note = "256\t10\t0\t1000\t0\t\t1\t1\n";
    // The text in says may stand anywhere in the problem. The limit of 7200000 ms is two hours,
    // and 7200001 is the first value past it. NaN has its own case because it compares false with
    // both 20 and 1000, so a check for too low or too high would not catch it.
    struct Case {
        std::string chart;
        float bpm;
        const char* says;
    } cases[] = {
        {"hello\nworld\nagain\n", 120.f, "no chart header"},
        {"\t\t\n\t\t\t\n\t\n\t\t\n", 120.f, "no chart header"},
        {"d\nLine\tHeight\n256\t10\n257\t10\n", 120.f, "StartTime is missing"},
        {std::string(kHeader) + "256\t10\t0\t2147483647\t0\t\t1\t1\n", 120.f,
         "line 3, column 4 (StartTime): 2147483647 is out of range (-7200000 to 7200000)"},
        {std::string(kHeader) + "256\t10\t0\t1000\t7200001\t\t1\t1\n", 120.f, "(EndTime): 7200001 is out of range"},
        {std::string(kHeader) + "-2147483648\t10\t0\t1000\t0\t\t1\t1\n", 120.f, "(Line): -2147483648 is out of range"},
        {std::string(kHeader) + "256\t-2147483648\t0\t1000\t0\t\t1\t1\n", 120.f, "(Height): -2147483648 is out"},
        {std::string(kHeader) + note, 1e30f, "--bpm: the tempo 1e+30 BPM is out of range (20 to 1000)"},
        {std::string(kHeader) + note, 1e6f, "--bpm: the tempo 1e+06 BPM is out of range"},
        {std::string(kHeader) + note, 0.f, "--bpm"},
        {std::string(kHeader) + note, -90.f, "--bpm"},
        {std::string(kHeader) + note, std::nanf(""), "--bpm"},
        {std::string(kHeader), 120.f, "no notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chart.substr(0, 120));
        SimulateResult r = Simulate(c.chart, c.bpm);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.problem.find(c.says), std::string::npos) << r.problem;
        EXPECT_TRUE(r.reportJson.empty());
        ExpectOneCleanLine(r.problem);
    }
}

TEST_F(SimulatorTest, TenThousandBoxesOnOneNoteAreRefusedNotPlayed) {
    engine::LogCapture quiet;
    std::string boxes = "box";
    // Starts at 1 because boxes already holds one item: 1 + 9999 = 10000.
    for (int i = 1; i < 10000; ++i)
        boxes += "|box";
    SimulateResult r = Simulate(std::string(kHeader) + "256\t10\t0\t1000\t0\t" + boxes + "\t1\t1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.problem.find("note 1 carries 10000 items"), std::string::npos) << r.problem;
    // Many is still fine.
    std::string some = "box";
    for (int i = 1; i < RingData::MaxItems; ++i)
        some += "|box";
    EXPECT_EQ(Simulate(std::string(kHeader) + "256\t10\t0\t1000\t0\t" + some + "\t1\t1\n").status, 0);
}

TEST_F(SimulatorTest, AFailedCellIsNamedByLineAndColumnAndQuotedShortAndPrintable) {
    engine::LogCapture log;
    // A fixed seed gives the same 4096 bytes on each run, as the standard fixes mt19937's
    // sequence, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 4096; ++i) {
        const char b = static_cast<char>(random() % 256);
        noise += b == '\t' || b == '\n' || b == '\r' ? 'x' : b; // one cell on one line
    }
    // The first cell is long but printable, 1048576 sevens with an x that keeps it from being a
    // number; the second can hold any byte except tab, newline and carriage return.
    for (const std::string& cell : {std::string(1 << 20, '7') + "x", noise}) {
        std::string chart = std::string(kHeader) + "256\t10\t0\t1000\t0\t\t1\t1\n" + "256\t" +
                            cell + "\t0\t1500\t0\t\t1\t1\n";
        SimulateResult r = Simulate(chart);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.problem.rfind("line 4, column 2 (Height): cell \"", 0), 0u) << r.problem.substr(0, 200);
        ExpectOneCleanLine(r.problem);
    }
    for (const std::string& line : log.Lines())
        EXPECT_LE(line.size(), 400u) << "the game log never echoes a whole chart";
}

TEST_F(SimulatorTest, RunsWithoutTheirAssetsAreUnusableAndSayWhereTheyLooked) {
    engine::LogCapture quiet;
    const std::string chart = std::string(kHeader) + "256\t10\t0\t1000\t0\t\t1\t1\n";
    engine::Paths::SetResourceRoots({"/nonexistent/assets"});
    SimulateResult r = Simulate(chart);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.problem.find("assets not found (looked in: /nonexistent/assets)"), std::string::npos) << r.problem;

    // A copy of the assets without the tile template.
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's copy. A
    // leftover under the same name is removed first, since fs::copy reports an error on files that
    // already exist.
    const fs::path copy = fs::temp_directory_path() / ("tt_assets_" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(fs::path(TT_SOURCE_DIR) / "assets", copy, fs::copy_options::recursive);
    fs::remove(copy / "InMap" / "SoundRoad.json");
    // The other two roots are as in SetUp, so the removed template is the one difference from a
    // run that works.
    engine::Paths::SetResourceRoots({copy, std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
    r = Simulate(chart);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.problem.find("template InMap/SoundRoad.json is missing"), std::string::npos) << r.problem;
    // The checks above are EXPECTs, so a failed one still reaches this cleanup.
    fs::remove_all(copy);
}

TEST_F(SimulatorTest, TheCommandSaysWhatIsWrongInOneLine) {
    const std::string path = testing::TempDir() + "/tt_hello_chart.txt";
    ASSERT_TRUE(engine::WriteFileAtomic(path, "hello\nworld\nagain\n"));
    // Both streams are captured, as the message must go to stderr and leave stdout empty for a
    // reader that expects only a report there.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunSimulate({.chartPath = path, .bpm = 120.f}), 2);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(out.empty()) << out;
    EXPECT_EQ(err, "simulate: " + path + ": no chart header: line 2 names none of the columns (Line, Width, "
                   "Height, Extend, StartTime, EndTime, Action, Color, ...)\n");
}

} // namespace
