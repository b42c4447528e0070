// The browser's entry point. The page (web/index.html) mounts the data folder on IndexedDB, loads it,
// waits for the player's first tap (browsers start sound only after a gesture) and then calls main with
// the page's facts: the content address, the browser's language and the safe-area insets.
//
// Hidden and shown pages pause and resume the game through SDL's window events (engine/sdl); the page
// itself copies the data folder on when it is hidden or left.
//
// The frame loop runs on the browser's animation frames (emscripten_set_main_loop inside SdlApp::Run)
// rather than under Asyncify: the game already returns to its loop every frame, and Asyncify would
// instrument every function for nothing but a blocking loop.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppNames.h"
#include "app/GameApp.h"
#include "app/ScriptedSteering.h"
#include "app/AutoPlay.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"
#include "engine/files/Paths.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/TtfTextBackend.h"
#include "engine/sdl/WebPage.h"
#include "engine/ui/ScopedTextBackend.h"
#include "engine/ui/UIRenderer.h"
#include "game/boot/GameBoot.h"
#include "game/data/DataManager.h"
#include "game/level/InputManager.h"
#include "game/shell/GameLog.h"
#include "game/ui/WindowManager.h"

namespace {

constexpr const char* kDataFolder = "/data";

std::string Arg(int argc, char** argv, const std::string& name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (name == argv[i]) return argv[i + 1];
    return {};
}

} // namespace

int main(int argc, char** argv) {
    engine::Paths::SetApp(GameAppPaths());
    engine::Paths::SetResourceRoots({"/assets", "/generated"});
    engine::Log::SetStderr(Arg(argc, argv, "--verbose") == "1");
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Error);
    if (std::string locale = Arg(argc, argv, "--locale"); !locale.empty()) {
        engine::Device::SetSystemLanguage(engine::Device::LanguageFromLocale(locale));
        engine::Device::SetCountryCode(engine::Device::CountryFromLocale(locale));
    }
    const int width = std::atoi(Arg(argc, argv, "--width").c_str());
    const int height = std::atoi(Arg(argc, argv, "--height").c_str());

    // Everything below lives for the page: the main loop never returns here, and the objects stay put.
    static engine::World world(std::make_unique<engine::RealClock>());
    static GameBoot boot(world, {.persistentPrefs = true,
                                 .dataDir = kDataFolder,
                                 .audioDevice = engine::SdlAudioDevice::Open(),
                                 .eventLog = true,
                                 .consentWindow = true});
    engine::SdlAppOptions options;
    options.title = kAppTitle;
    options.width = width > 0 ? width : 540;
    options.height = height > 0 ? height : 960;
    options.msaa = 0; // WebGL's own antialiasing is asked for by the page's context attributes
    static std::unique_ptr<engine::SdlApp> app = engine::SdlApp::Create(world, options);
    if (!app) {
        std::fputs("tempotrail: no WebGL 2 context\n", stderr);
        return 1;
    }
    const int top = std::atoi(Arg(argc, argv, "--safe-top").c_str());
    const int bottom = std::atoi(Arg(argc, argv, "--safe-bottom").c_str());
    if (top > 0 || bottom > 0) engine::Screen::SetSafeAreaInsets(top, bottom);

    static std::unique_ptr<engine::TtfTextBackend> text = engine::TtfTextBackend::Create();
    static std::optional<engine::ui::ScopedTextBackend> useText;
    if (text) useText.emplace(*text);
    static engine::ui::UIRenderer ui(world, app->Renderer().Backend());
    ui.Attach(app->Renderer());
    // A phone's finger steers by dragging.
    TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
    static ScriptedSteering steering(world);
    static GameApp game(world);
    game.SetContentUrl(Arg(argc, argv, "--content-url"));
    game.Begin();
    // The browser test plays by script ("?autoplay=N" on the page): one JSON line per settlement.
    static std::unique_ptr<AutoPlay> driver;
    if (const int songs = std::atoi(Arg(argc, argv, "--autoplay").c_str()); songs > 0) {
        driver = std::make_unique<AutoPlay>(world, steering, songs, stdout);
        driver->SetConsentAnswer(false);
    }

    // Every frame whose profile commit wrote something copies the data folder on to IndexedDB. The first
    // frame whose song list takes taps says so on the console, with the coins the profile holds (the
    // browser test reads it after a reload; the start-up time is a benchmark figure).
    static unsigned long synced = 0;
    static bool reported = false;
    world.onEndOfFrame.Add([] {
        if (!reported && game.InteractiveAt() >= 0) {
            reported = true;
            nlohmann::json line;
            line["result"] = "interactive";
            line["startup_ms"] = std::lround(game.InteractiveAt() * 1000.0);
            line["coins"] = TernGames::DataManager::CoinCount();
            std::printf("%s\n", line.dump().c_str());
            std::fflush(stdout);
        }
        const unsigned long commits = engine::Prefs().CommitCount();
        if (commits != synced) {
            synced = commits;
            engine::WebPage::SyncDataFolder();
        }
    });
    engine::WebPage::NotifyStarted();
    return app->Run();
}
