#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Simulator.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "tests/app/RunGameBinary.h"
#include "tests/engine/files/TempFolder.h"

// How a run plays, pinned: the simulator's report for a few fixture charts, stored under
// tests/fixtures/pinned and compared with what the game binary prints in a process of its own (and with an
// in-process run, which must agree with a fresh process). A change to the road, the runner, contacts or
// steering shows here as a difference. After a change meant to alter play, re-pin with
//   TT_REPIN=1 build/dev/tests/app/app_tests --gtest_filter='*PinnedResults*'
// and commit the rewritten files with the change.

namespace {
namespace fs = std::filesystem;

struct PinnedCase {
    const char* chart; // under tests/fixtures/level
    float bpm;
    bool steer;
    const char* pinned; // under tests/fixtures/pinned
};

const PinnedCase kCases[] = {
    {"straight.txt", 120.f, true, "straight_120_auto.json"},
    {"mixed.txt", 120.f, true, "mixed_120_auto.json"},
    {"lane_change.txt", 150.f, true, "lane_change_150_auto.json"},
    {"revive_window.txt", 120.f, false, "revive_window_120_none.json"}, // revived once, then finished,
    {"far_lane_change.txt", 120.f, false, "far_lane_change_120_none.json"},
};

std::string Format(float bpm) {
    std::string s = std::to_string(bpm);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

class PinnedResults : public ::testing::TestWithParam<PinnedCase> {
protected:
    void SetUp() override {
        engine::Paths::SetResourceRoots(
            {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated"});
    }
};

TEST_P(PinnedResults, TheBinaryPlaysTheChartAsPinned) {
    const PinnedCase& c = GetParam();
    const std::string chart = std::string(TT_FIXTURES_DIR) + "/level/" + c.chart;
    const fs::path pinnedPath = fs::path(TT_FIXTURES_DIR) / "pinned" / c.pinned;

    engine::test::TempFolder scratch;
    const BinaryRun run =
        RunGameBinary(scratch.Path(), "simulate --chart '" + chart + "' --bpm " + Format(c.bpm) +
                                          " --steer " + (c.steer ? "auto" : "none") + " --json");
    ASSERT_TRUE(run.status == 0 || run.status == 1) << run.status << ": " << run.err;
    const nlohmann::json fresh = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(fresh.is_object()) << run.out;
    EXPECT_EQ(run.status, fresh["result"] == "finished" ? 0 : 1);

    if (const char* repin = std::getenv("TT_REPIN"); repin && std::string(repin) == "1") {
        ASSERT_TRUE(engine::WriteFileAtomic(pinnedPath, fresh.dump(2) + "\n")) << pinnedPath;
        GTEST_SKIP() << "re-pinned " << pinnedPath;
    }

    const auto stored = engine::ReadFile(pinnedPath);
    ASSERT_TRUE(stored) << "no pinned result at " << pinnedPath << " (re-pin with TT_REPIN=1)";
    const nlohmann::json pinned = nlohmann::json::parse(*stored, nullptr, false);
    ASSERT_TRUE(pinned.is_object()) << pinnedPath;
    EXPECT_EQ(fresh, pinned) << "the run no longer plays as pinned; differences (pinned -> now): "
                             << nlohmann::json::diff(pinned, fresh).dump();

    // The same chart simulated inside this process, after whatever ran before it here.
    const auto text = engine::ReadFile(chart);
    ASSERT_TRUE(text);
    const SimulateResult inProcess =
        SimulateChart(*text, {.chartPath = chart, .bpm = c.bpm, .steer = c.steer, .json = true});
    ASSERT_EQ(inProcess.status, run.status) << inProcess.problem;
    const nlohmann::json here = nlohmann::json::parse(inProcess.reportJson, nullptr, false);
    EXPECT_EQ(here, fresh) << "this process and a fresh one disagree: "
                           << nlohmann::json::diff(fresh, here).dump();
}

INSTANTIATE_TEST_SUITE_P(Charts, PinnedResults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PinnedCase>& info) {
                             std::string name = info.param.pinned;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

} // namespace
