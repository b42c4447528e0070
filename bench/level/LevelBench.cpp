#include <benchmark/benchmark.h>

#include <string>

#include "game/boot/GameBoot.h"
#include "app/LevelSession.h"
#include "app/ScriptedSteering.h"
#include "app/Simulator.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "game/data/SongData.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/InputManager.h"
#include "game/level/PlayerMgr.h"
#include "game/level/RoadManager.h"
#include "game/shell/GameLog.h"

namespace {

// A chart of n notes at 120 BPM, a quarter beat apart, wandering over three lanes with a box or flag now
// and then and a held or stretched note every so often.
std::string MakeChart(int n) {
    std::string s = "lane\theight\tstretch\tstart\tend\titems\tcolour\twidth\nLine\tHeight\tExtend\tStartTime"
                    "\tEndTime\tAction\tColor\tWidth\n";
    int t = 2000;
    for (int i = 0; i < n; ++i) {
        int line = 256 + (i / 8) % 3 - 1;
        bool held = i % 17 == 5, stretch = i % 23 == 11;
        int gap = held || stretch ? 1000 : 250;
        s += std::to_string(line) + "\t10\t" + (stretch ? "1" : "0") + "\t" + std::to_string(t) + "\t" +
             (held ? std::to_string(t + 500) : "0") + "\t" +
             (i % 29 == 3    ? "box"
              : i % 97 == 50 ? "flag"
                             : "") +
             "\t" + std::to_string(1 + i % 4) + "\t1\n";
        t += gap;
    }
    return s;
}

void Quiet() {
    engine::Paths::SetResourceRoots(
        {std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
}

struct Level {
    engine::World world;
    GameBoot boot{world, {}};
    Level(float bpm) {
        auto song = std::make_shared<TernGames::SongData>();
        song->BPM = bpm;
        GameManager* gm = GameManager::Instance();
        gm->InitData();
        gm->SetCurrentSongData(song);
        gm->CurrentBpm = song->GetBpm() / 60000.f;
        world.LoadSceneAsync("PlayScene_1");
        world.RunFrames(1);
        world.SetActiveScene(world.GetScene("PlayScene_1"));
    }
};

// Laying out the road of a 2,000-note chart.
void BM_BuildRoad2000(benchmark::State& state) {
    Quiet();
    std::string chart = MakeChart(2000);
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<Level>(120.f);
        GameManager::Instance()->SongNoteAsset = chart;
        state.ResumeTiming();
        RoadManager::Instance()->GeneratorByNote();
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildRoad2000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Leaving that level: the world and every road piece going away at once.
void BM_TeardownRoad2000(benchmark::State& state) {
    Quiet();
    std::string chart = MakeChart(2000);
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<Level>(120.f);
        GameManager::Instance()->SongNoteAsset = chart;
        RoadManager::Instance()->GeneratorByNote();
        objects = level->world.ObjectCount();
        state.ResumeTiming();
        level.reset();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_TeardownRoad2000)->Unit(benchmark::kMillisecond)->Iterations(10);

// One physics step of a run on that road, contacts included (one frame holds exactly one step).
void BM_RunStep2000(benchmark::State& state) {
    Quiet();
    PlayerMgr::DestroyInstance();
    CameraMgr::DestroyInstance();
    engine::World world;
    GameBoot boot(world, {});
    LevelSession session(world, {.chartText = MakeChart(2000), .bpm = 120.f, .maxRevives = 1 << 20, .restartOnEnd = false, .song = nullptr});
    ScriptedSteering steering(world);
    TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
    session.onRunStarted.Add([&] { steering.SetActive(true); });
    session.Begin();
    world.RunUntil([&] { return session.Running(); }, 2000);
    world.RunFrames(200); // well into the road, and past the one-off first contacts
    for (auto _ : state) {
        world.RunFrames(1);
        if (session.Finished()) state.SkipWithError("the run ended");
    }
}
BENCHMARK(BM_RunStep2000)->Unit(benchmark::kMicrosecond)->Iterations(5000)->Repetitions(3);

// A whole three-minute song simulated headless, from the level's start to the settlement.
void BM_SimulateSong3Min(benchmark::State& state) {
    Quiet();
    std::string chart = MakeChart(640); // 180 s at 120 BPM with the gaps above
    for (auto _ : state) {
        PlayerMgr::DestroyInstance();
        CameraMgr::DestroyInstance();
        engine::World world;
        GameBoot boot(world, {});
        LevelSession session(world, {.chartText = chart, .bpm = 120.f, .maxRevives = 1 << 20, .restartOnEnd = false, .song = nullptr});
        ScriptedSteering steering(world);
        TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
        session.onRunStarted.Add([&] { steering.SetActive(true); });
        session.Begin();
        world.RunUntil([&] { return session.Finished(); }, 20000);
        if (!session.Finished()) state.SkipWithError("the run did not finish");
        state.counters["play_s"] = session.PlayTime();
    }
}
BENCHMARK(BM_SimulateSong3Min)->Unit(benchmark::kMillisecond)->Iterations(3);

// The chart author's check on a chart of n notes, as `simulate` runs it: the cost of a whole simulation
// should grow with the length of the chart, not with its square. 20,000 notes are about 108 minutes.
void BM_SimulateChart(benchmark::State& state) {
    Quiet();
    const std::string chart = MakeChart(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PlayerMgr::DestroyInstance();
        CameraMgr::DestroyInstance();
        SimulateResult r = SimulateChart(chart, {.chartPath = "", .bpm = 120.f, .steer = true, .json = true, .verbose = false});
        if (r.status != 0) state.SkipWithError(("the run did not finish: " + r.problem).c_str());
    }
    state.counters["notes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SimulateChart)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
