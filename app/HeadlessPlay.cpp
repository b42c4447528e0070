/*
 * Plays a single chart without a window, with scripted steering, and reports the run as one JSON
 * object. The chart comes from a file or, failing that, from the catalogue, and goes into a
 * LevelSession that is stepped until it ends or runs out of frames. The services must be booted
 * before the catalogue is asked for a song.
 */
#include "app/HeadlessPlay.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/LevelSession.h"
#include "app/ScriptedSteering.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Files.h"
#include "engine/files/Resources.h"
#include "game/boot/GameBoot.h"
#include "game/data/SongDataManager.h"
#include "game/level/GameManager.h"
#include "game/level/InputManager.h"
#include "game/shell/GameLog.h"

// The bpm argument counts only for a chart read from a file; the catalogue song brings its own.
// The choice rests on the chart text, not the path, so an empty file also leads to the catalogue
// song. An unreadable file ends with status 2 before any world is made.
int RunHeadless(const std::string& chartPath, float bpm, const std::string& dataDir) {
    std::string chart;
    std::string name = chartPath;
    if (!chartPath.empty()) {
        auto text = engine::ReadFile(chartPath);
        if (!text) {
            std::fprintf(stderr, "cannot read chart %s\n", chartPath.c_str());
            return 2;
        }
        chart = *text;
    }
    // Only errors from here on, as after start-up.
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Error);
    engine::World world;
    GameBoot boot(world, {.persistentPrefs = false, .dataDir = dataDir});
    std::shared_ptr<TernGames::SongData> song;
    if (chart.empty()) {
        song = TernGames::SongDataManager::Instance().GetSongBySortId(1);
        // The song is tested before its Note is used, so a missing song and a missing chart both
        // reach the one error branch below.
        auto text = song ? engine::Resources::LoadText("Notes/" + song->Note) : std::nullopt;
        if (!song || !text) {
            // Nothing to play: the user has to build the demo content first.
            engine::Log::Error("headless: the first song or its chart is missing");
            std::fputs("tempotrail: the first song or its chart is missing (build the tempotrail target)\n", stderr);
            return 1;
        }
        chart = *text;
        bpm = song->BPM;
        name = song->Name;
    }
    LevelSession session(world, {.chartText = chart, .bpm = bpm, .song = song});
    ScriptedSteering steering(world);
    TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
    // Steering waits for the run to start. The handler is added before Begin so that the start
    // cannot be missed.
    session.onRunStarted.Add([&] { steering.SetActive(true); });
    session.Begin();
    // A failure alone does not stop the loop while the session is still running. After 200000
    // frames it stops regardless, and an unfinished session is then reported as failed.
    world.RunUntil([&] { return session.Finished() || (session.Failed() && !session.Running()); }, 200000);
    nlohmann::json out;
    out["song"] = name;
    out["result"] = session.Finished() && !session.Failed() ? "finished" : "failed";
    // The manager may not exist, for instance if the level never got going; the coins are then
    // given as 0.
    out["coins"] = GameManager::TryInstance() ? GameManager::TryInstance()->CoinAddThisGame : 0;
    out["revives"] = session.Revives();
    out["play_time_s"] = session.PlayTime();
    std::printf("%s\n", out.dump().c_str());
    return session.Finished() && !session.Failed() ? 0 : 1;
}
