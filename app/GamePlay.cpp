#include "app/GamePlay.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

#include "app/AppNames.h"
#include "app/AutoPlay.h"
#include "app/GameApp.h"
#include "app/ScriptedSteering.h"
#include "app/WindowRun.h"
#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "engine/device/Screen.h"
#include "engine/files/Paths.h"
#include "engine/net/WebRequestManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/TtfTextBackend.h"
#include "engine/ui/ScopedTextBackend.h"
#include "engine/ui/UIRenderer.h"
#include "game/boot/GameBoot.h"
#include "game/level/InputManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/RewardedAd.h"
#include "game/shell/GlobalFunc.h"
#include "game/ui/WindowManager.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// Preference keys under which the resize callback stores the window size and the next run reads it
// back.
constexpr const char* kWindowWidth = "WindowWidth";
constexpr const char* kWindowHeight = "WindowHeight";

// An empty or unknown word matches none of the tests and leaves the outcome as it was.
void ApplyAds(const std::string& ads) {
    using TernGameLibs::LocalRewardedAd;
    using TernGameLibs::RewardedAdResult;
    if (ads == "granted") LocalRewardedAd::SetOutcome(RewardedAdResult::Granted);
    if (ads == "denied") LocalRewardedAd::SetOutcome(RewardedAdResult::Denied);
    if (ads == "unavailable") LocalRewardedAd::SetOutcome(RewardedAdResult::Unavailable);
}

// Plays by script without a window. The status depends on whether autoplay completed, not on how
// the loop came to stop.
int RunHeadlessGame(const GameOptions& o) {
    engine::World world;
    // Without a data folder a fresh profile each time, so such a run always starts as a first start.
    GameBoot boot(world, {.persistentPrefs = false,
                          .dataDir = o.dataDir,
                          .eventLog = !o.dataDir.empty(),
                          .consentWindow = true});
    engine::Screen::Set(o.width, o.height, 160.f);
    ApplyAds(o.ads);
    TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
    ScriptedSteering steering(world);
    // The content address and the consent answer are both set before the loop below advances any
    // frame, so start-up already finds them in place.
    GameApp game(world);
    game.SetContentUrl(o.contentUrl);
    game.Begin();
    AutoPlay autoplay(world, steering, o.songs);
    autoplay.SetConsentAnswer(o.allowTracking);
    autoplay.SetSoakReport(o.soakReport);
    if (o.calibrate) autoplay.Calibrate();
    // Autoplay's limit per song ends a stuck flow; the run itself is as long as its songs.
    // The manual clock does not wait for the network: while a download runs, a frame waits (briefly) for
    // its data, so the game's time-outs and stall checks see about the time a player would.
    engine::WebRequestManager& net = engine::WebRequestManager::Instance();
    // The stop test doubles as a per-frame hook, which is where the network wait sits. The frame
    // limit is the largest int, so in practice only a quit request ends the loop.
    world.RunUntil(
        [&] {
            if (net.ActiveCount() > 0) net.Wait(16);
            return world.QuitRequested();
        },
        std::numeric_limits<int>::max());
    const bool ok = autoplay.Done();
    if (!ok) {
        // Say where it stuck: the open windows, top last.
        std::fprintf(stderr, "tempotrail: autoplay did not finish (open windows:%s)\n",
                     AutoPlay::OpenWindows().c_str());
        // The likeliest reason past the first song: the others are served, and this run has no server.
        if (o.contentUrl.empty() && o.songs > 1)
            std::fputs("tempotrail: only the first song is built in; the others come from the content server, "
                       "which needs --data-dir (start scripts/content-server, see the README)\n",
                       stderr);
        // The reason is in the game log, which the terminal does not show by default.
        if (!o.dataDir.empty())
            std::fprintf(stderr, "tempotrail: see the game log in %s\n",
                         (engine::Paths::DataFolder() / "game.log").c_str());
        else if (!o.verbose)
            std::fputs("tempotrail: run again with --verbose to see the game log\n", stderr);
    }
    // Done while the game, the steering and the world still exist; they are destroyed in reverse
    // order when the function returns.
    TernGames::WindowManager::CloseAll();
    return ok ? 0 : 1;
}

// Frames on the real clock until the start is over (30 s at most), then one JSON line. A later start is
// over when the song list takes taps; a first start goes to the first song instead, so it is over at its
// first screen that takes a tap.
int ReportStartUp(engine::SdlApp& app, GameApp& game, const std::string& contentUrl, double windowAt) {
    const double limit = TernGames::GlobalFunc::SecondsSinceStart() + 30;
    const bool first = game.FirstStart();
    auto over = [&] { return first ? game.FirstTappableAt() : game.InteractiveAt(); };
    double firstFrameAt = -1;
    while (over() < 0 && TernGames::GlobalFunc::SecondsSinceStart() < limit && app.RunFrames(1)) {
        if (firstFrameAt < 0) firstFrameAt = TernGames::GlobalFunc::SecondsSinceStart();
    }
    nlohmann::json line;
    line["content_url"] = contentUrl;
    line["first_start"] = first;
    if (over() < 0) {
        line["result"] = first ? "no screen took taps within 30 s" : "no interactive song list within 30 s";
        std::printf("%s\n", line.dump().c_str());
        return 1;
    }
    auto ms = [](double seconds) { return seconds < 0 ? -1L : std::lround(seconds * 1000.0); };
    line["result"] = "interactive";
    line["startup_ms"] = ms(over());
    line["first_screen"] = first ? game.FirstTappableScreen() : std::string("SongListWnd");
    line["window_ms"] = ms(windowAt);
    line["tables_ms"] = ms(game.TablesAt());
    line["first_frame_ms"] = ms(firstFrameAt);
    line["game_scene_ms"] = ms(game.GameSceneAt());
    if (engine::World* world = engine::World::Current()) line["frames"] = world->Time().frameCount;
    std::printf("%s\n", line.dump().c_str());
    return 0;
}

} // namespace

int RunGame(const GameOptions& o) {
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Error);
    if (o.headless) return RunHeadlessGame(o);
    const bool shot = !o.screenshot.empty();
    // A null clock selects the manual one, so a screenshot does not depend on how fast the machine
    // runs.
    engine::World world(shot ? nullptr : std::make_unique<engine::RealClock>());
    // A screenshot leaves the player's own preferences alone and records events to a file only
    // when a data folder was named.
    GameBoot boot(world, {.persistentPrefs = !shot,
                          .dataDir = o.dataDir,
                          .audioDevice = OutputDevice(o.screenshot),
                          .eventLog = !shot || !o.dataDir.empty(),
                          .consentWindow = true});
    ApplyAds(o.ads);
    engine::SdlAppOptions appOptions;
    appOptions.title = kAppTitle;
    appOptions.width = o.width;
    appOptions.height = o.height;
    // Screenshots and start-up reports keep the requested size and do not remember a resize, so
    // the player's last window neither affects them nor is overwritten.
    if (!shot && !o.startupReport) {
        // The window opens at the size the player last gave it.
        engine::PreferenceStore& prefs = engine::Prefs();
        // Both stored sides must be at least 64, otherwise the pair is ignored; a missing value
        // reads as 0 and fails the test. A stored 5000 by 900 opens as 4096 by 900, and 50 by 900
        // is not used at all.
        if (!o.sizeGiven && prefs.GetInt(kWindowWidth, 0) >= 64 && prefs.GetInt(kWindowHeight, 0) >= 64) {
            appOptions.width = std::min(prefs.GetInt(kWindowWidth, 0), 4096);
            appOptions.height = std::min(prefs.GetInt(kWindowHeight, 0), 4096);
        }
        appOptions.onWindowResized = [](int w, int h) {
            engine::Prefs().SetInt(kWindowWidth, w);
            engine::Prefs().SetInt(kWindowHeight, h);
        };
    }
    auto app = OpenWindow(world, appOptions, o.screenshot);
    if (!app) {
        // A screenshot cannot be made without its renderer, so that run fails. An ordinary run
        // carries on headless with the same options.
        if (shot) return 1;
        GameOptions h = o;
        h.headless = true;
        return RunHeadlessGame(h);
    }
    const double windowAt = TernGames::GlobalFunc::SecondsSinceStart();
    auto text = engine::TtfTextBackend::Create();
    // Declared after text so that it is destroyed first and the override never outlives the
    // backend it points to. If no backend could be created, the override is simply not installed.
    std::optional<engine::ui::ScopedTextBackend> useText;
    if (text) useText.emplace(*text);
    int rc = 0;
    {
        // The inner scope makes the renderer, steering and game go away before the text backend
        // and the window they were used with.
        engine::ui::UIRenderer ui(world, app->Renderer().Backend());
        ui.Attach(app->Renderer());
        // A screenshot is always played by script, while a start-up report never is, even if
        // autoplay was asked for: it measures the plain start.
        const bool autoplay = (o.autoplay || shot) && !o.startupReport;
        TernGameLibs::InputManager::SetControllerKind(autoplay ? TernGameLibs::InputManager::ControllerKind::Touch
                                                               : TernGameLibs::InputManager::ControllerKind::Mouse);
        ScriptedSteering steering(world);
        GameApp game(world);
        game.SetContentUrl(o.contentUrl);
        // Has to come before Begin, which reads the flag once.
        game.EnablePlayerImports(!shot);
        game.Begin();
        std::unique_ptr<AutoPlay> driver;
        // Without an output stream the driver has nowhere to print its lines, which is what a
        // screenshot run wants.
        if (autoplay) driver = std::make_unique<AutoPlay>(world, steering, o.songs, shot ? nullptr : stdout);
        if (driver) driver->SetConsentAnswer(o.allowTracking);
        if (driver) driver->SetSoakReport(o.soakReport);
        if (driver && o.calibrate) driver->Calibrate();
        if (o.startupReport) {
            rc = ReportStartUp(*app, game, o.contentUrl, windowAt);
        } else if (!shot) {
            rc = app->Run();
            // Asked only after the window loop has ended. A stuck script turns even a normal exit
            // into status 1.
            if (driver && driver->Stuck()) {
                std::fprintf(stderr, "tempotrail: autoplay did not finish (open windows:%s)\n",
                             AutoPlay::OpenWindows().c_str());
                rc = 1;
            }
        } else {
            rc = WriteScreenshot(*app, o.frames, o.screenshot);
        }
        // The driver goes first because it uses the steering and the world. The windows are closed
        // next, while the game is still alive, and the UI is detached last, before its renderer
        // object is destroyed.
        driver.reset();
        TernGames::WindowManager::CloseAll();
        ui.Detach();
    }
    return rc;
}
