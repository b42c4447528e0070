#include "app/LevelPlay.h"

#include <cstdio>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/LevelSession.h"
#include "app/ScriptedSteering.h"
#include "app/WindowRun.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Files.h"
#include "engine/files/Resources.h"
#include "engine/sdl/SdlApp.h"
#include "game/boot/GameBoot.h"
#include "game/data/SongDataManager.h"
#include "game/level/GameManager.h"
#include "game/level/InputManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/MainScript.h"

namespace {

struct Chart {
    std::string text;
    float bpm = 120.f;
    std::string name;
    std::shared_ptr<TernGames::SongData> song; // when it is the catalogue's
};

// The chart file named, read before the world starts; empty text when none was named.
std::optional<Chart> ReadNamedChart(const LevelOptions& o) {
    Chart c;
    c.bpm = o.bpm;
    c.name = o.chartPath;
    if (o.chartPath.empty()) return c;
    auto text = engine::ReadFile(o.chartPath);
    if (!text) {
        std::fprintf(stderr, "cannot read chart %s\n", o.chartPath.c_str());
        return std::nullopt;
    }
    c.text = *text;
    return c;
}

// Without a chart file, the catalogue's first song (the world's tables are loaded by now).
bool ChooseFirstSong(Chart& c, const char* mode) {
    if (!c.text.empty()) return true;
    c.song = TernGames::SongDataManager::Instance().GetSongBySortId(1);
    auto text = c.song ? engine::Resources::LoadText("Notes/" + c.song->Note) : std::nullopt;
    if (!c.song || !text) {
        // Nothing to play: the user has to build the demo content first.
        engine::Log::Error(std::string(mode) + ": the first song or its chart is missing");
        std::fputs("tempotrail: the first song or its chart is missing (build the tempotrail target)\n", stderr);
        return false;
    }
    c.text = *text;
    c.bpm = c.song->BPM;
    c.name = c.song->Name;
    return true;
}

// One JSON line of a run's result on the terminal.
void PrintResult(const Chart& chart, const LevelSession& session) {
    nlohmann::json out;
    out["song"] = chart.name;
    out["result"] = session.Finished() && !session.Failed() ? "finished" : "failed";
    out["coins"] = GameManager::TryInstance() ? GameManager::TryInstance()->CoinAddThisGame : 0;
    out["revives"] = session.Revives();
    out["play_time_s"] = session.PlayTime();
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
}

int RunHeadlessLevel(Chart chart, const std::string& dataDir) {
    engine::World world;
    GameBoot boot(world, {.persistentPrefs = false, .dataDir = dataDir});
    if (!ChooseFirstSong(chart, "headless")) return 1;
    LevelSession session(world, {.chartText = chart.text, .bpm = chart.bpm, .song = chart.song});
    ScriptedSteering steering(world);
    TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
    session.onRunStarted.Add([&] { steering.SetActive(true); });
    session.Begin();
    world.RunUntil([&] { return session.Finished() || (session.Failed() && !session.Running()); }, 200000);
    PrintResult(chart, session);
    return session.Finished() && !session.Failed() ? 0 : 1;
}

} // namespace

int RunLevel(const LevelOptions& options) {
    auto chart = ReadNamedChart(options);
    if (!chart) return 2;
    // Only errors from here on, as after start-up.
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Error);
    if (options.headless) return RunHeadlessLevel(*chart, options.dataDir);
    const bool shot = !options.screenshot.empty();
    {
        // Screenshots run on the manual clock so the same command gives the same picture.
        engine::World world(shot ? nullptr : std::make_unique<engine::RealClock>());
        GameBoot boot(world, {.persistentPrefs = !shot,
                              .dataDir = options.dataDir,
                              .audioDevice = OutputDevice(options.screenshot)});
        if (!ChooseFirstSong(*chart, "window")) return 1;
        engine::SdlAppOptions window;
        window.width = options.width;
        window.height = options.height;
        auto app = OpenWindow(world, window, options.screenshot);
        if (app) {
            // Made before the main scene loads, so the scene's own flow (menus) stays idle.
            LevelSession session(world, {.chartText = chart->text,
                                         .bpm = chart->bpm,
                                         .maxRevives = 1 << 20,
                                         .restartOnEnd = !shot,
                                         .song = chart->song});
            TernGameLibs::MainScript::Create(world);
            auto game = world.LoadSceneAsync("Game");
            world.RunFrames(1);

            ScriptedSteering steering(world);
            TernGameLibs::InputManager::SetControllerKind(options.steer
                                                              ? TernGameLibs::InputManager::ControllerKind::Touch
                                                              : TernGameLibs::InputManager::ControllerKind::Mouse);
            session.onRunStarted.Add([&] { steering.SetActive(options.steer); });
            session.Begin();
            if (!shot) {
                // Each run's line as it ends (the chart then plays again), and the one under way on close.
                session.onRunEnded.Add([&] { PrintResult(*chart, session); });
                const int code = app->Run();
                if (session.Running()) PrintResult(*chart, session);
                return code;
            }
            return WriteScreenshot(*app, options.frames, options.screenshot);
        }
        if (shot) return 1;
    }
    // No window: the same chart (a named one, else the first song again) headless.
    auto again = ReadNamedChart(options);
    return again ? RunHeadlessLevel(*again, options.dataDir) : 2;
}
