/*
 * Plays one level in a window, or draws it offscreen and saves a picture. It picks the chart and
 * tempo, builds the world with its clock and sound, opens the window, then joins session, main
 * scene and steering before the run begins. A window then runs until the app ends, while a
 * screenshot runs a fixed number of frames. Returns 2 for an unreadable chart and 1 when the song,
 * the offscreen window or the picture fails.
 */
#include "app/WindowPlay.h"

#include <cstdio>

#include "app/AppNames.h"
#include "game/boot/GameBoot.h"
#include "app/HeadlessPlay.h"
#include "app/LevelSession.h"
#include "app/ScriptedSteering.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Files.h"
#include "engine/files/Resources.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "game/boot/GameBoot.h"
#include "game/data/SongDataManager.h"
#include "game/level/InputManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/MainScript.h"

int RunWindow(const WindowOptions& options) {
    const bool shot = !options.screenshot.empty();
    std::string chart;
    float bpm = options.bpm;
    if (!options.chartPath.empty()) {
        auto text = engine::ReadFile(options.chartPath);
        if (!text) {
            std::fprintf(stderr, "cannot read chart %s\n", options.chartPath.c_str());
            return 2;
        }
        chart = *text;
    }
    // Screenshots run on the manual clock so the same command gives the same picture.
    // Only errors from here on, as after start-up.
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Error);
    engine::World world(shot ? nullptr : std::make_unique<engine::RealClock>());
    // Stays null for a screenshot, which plays without sound; otherwise ownership moves into the
    // boot options below.
    std::unique_ptr<engine::AudioDevice> sound;
    if (!shot) sound = engine::SdlAudioDevice::Open();
    GameBoot boot(world, {.persistentPrefs = !shot, .dataDir = options.dataDir, .audioDevice = std::move(sound)});
    std::shared_ptr<TernGames::SongData> song;
    // Tests the text rather than the path, so an empty chart file also leads to the first song.
    // The song's own tempo then replaces the one from the options.
    if (chart.empty()) {
        song = TernGames::SongDataManager::Instance().GetSongBySortId(1);
        auto text = song ? engine::Resources::LoadText("Notes/" + song->Note) : std::nullopt;
        if (!song || !text) {
            engine::Log::Error("window: the first song or its chart is missing");
            std::fputs("tempotrail: the first song or its chart is missing (build the tempotrail target)\n", stderr);
            return 1;
        }
        chart = *text;
        bpm = song->BPM;
    }
    engine::SdlAppOptions appOptions;
    appOptions.title = kAppTitle;
    appOptions.width = options.width;
    appOptions.height = options.height;
    appOptions.offscreen = shot;
    appOptions.pace = !shot;
    auto app = engine::SdlApp::Create(world, appOptions);
    if (!app) {
        // A picture cannot be replaced by a headless run, so this ends with an error; a normal run
        // carries on without a window.
        if (shot) {
            std::fprintf(stderr, "tempotrail: no offscreen window could be opened; %s was not written\n",
                         options.screenshot.c_str());
            return 1;
        }
        std::fputs("tempotrail: no window could be opened; playing headless\n", stderr);
        return RunHeadless(options.chartPath, options.bpm, options.dataDir);
    }
    // Made before the main scene loads, so the scene's own flow (menus) stays idle.
    LevelSession session(
        world, {.chartText = chart, .bpm = bpm, .maxRevives = 1 << 20, .restartOnEnd = !shot, .song = song});
    TernGameLibs::MainScript::Create(world);
    auto game = world.LoadSceneAsync("Game");
    world.RunFrames(1);

    ScriptedSteering steering(world);
    TernGameLibs::InputManager::SetControllerKind(options.steer
                                                      ? TernGameLibs::InputManager::ControllerKind::Touch
                                                      : TernGameLibs::InputManager::ControllerKind::Mouse);
    // Added before Begin, so the start of the run cannot be missed.
    session.onRunStarted.Add([&] { steering.SetActive(options.steer); });
    session.Begin();
    if (!shot) return app->Run();

    // With 60 frames, 59 run here and the 60th is the one captured. A count of 1 or less still
    // draws that one frame.
    if (options.frames > 1) app->RunFrames(options.frames - 1);
    // The request has to come before the frame it is meant for.
    app->CaptureNextFrame();
    app->RunFrames(1);
    if (!app->SaveCapturedFrame(options.screenshot)) {
        std::fprintf(stderr, "tempotrail: could not write %s\n", options.screenshot.c_str());
        return 1;
    }
    std::printf("wrote %s\n", options.screenshot.c_str());
    return 0;
}
