#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Simulator.h"
#include "engine/files/Paths.h"
#include "game/level/CameraMgr.h"
#include "game/level/PlayerMgr.h"

namespace {

std::string Fixture(const char* name) {
    return std::string(TT_FIXTURES_DIR) + "/level/" + name;
}

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots(
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated"});
        PlayerMgr::DestroyInstance();
        CameraMgr::DestroyInstance();
    }
};

TEST_F(SimulatorTest, ReportsEveryRecordAsOneJsonObject) {
    testing::internal::CaptureStdout();
    int status = RunSimulate({.chartPath = Fixture("mixed.txt"), .bpm = 120.f, .steer = true, .json = true});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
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
                          Case{std::string(TT_BINARY_DIR) + "/generated/Notes/song02.txt", 150.f}}) {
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
        EXPECT_GT(j["play_time_s"].get<float>(), last["start_ms"].get<float>() / 1000.f + 0.04f);
        for (const auto& r : j["records"]) {
            if (r["kind"] == "none") continue;
            EXPECT_TRUE(r["landed"].get<bool>()) << "record " << r["num"];
        }
    }
}

TEST_F(SimulatorTest, UnusableChartsExitWithStatusTwo) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunSimulate({.chartPath = Fixture("bad_cell.txt"), .bpm = 120.f}), 2);
    EXPECT_EQ(RunSimulate({.chartPath = Fixture("no_such_chart.txt"), .bpm = 120.f}), 2);
    EXPECT_EQ(RunSimulate({.chartPath = Fixture("mixed.txt"), .bpm = 0.f}), 2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("bad_cell.txt"), std::string::npos) << err;
}

TEST_F(SimulatorTest, AnUnsteeredRunThatFailsTwiceReportsBothHits) {
    testing::internal::CaptureStdout();
    int status = RunSimulate(
        {.chartPath = Fixture("far_lane_change.txt"), .bpm = 120.f, .steer = false, .json = true});
    auto j = nlohmann::json::parse(testing::internal::GetCapturedStdout(), nullptr, false);
    EXPECT_EQ(status, 1);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["result"], "failed");
    EXPECT_EQ(j["revives"], 1);
    EXPECT_EQ(j["hits"].size(), 2u);
}

} // namespace
