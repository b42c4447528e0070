// From a tap on a served song's play button on the song list to its prepare screen: the whole game on the
// manual clock (start-up update, song list, the real card and its pointer events), against nginx serving
// the build's content server folder on loopback, each run on a fresh data folder. Against it the built-in
// song's tap. Besides the wall time, `game_seconds` counts the frames the flow took at 60 frames a second
// (screen fades and the loading screen's pacing, which a player waits for as well).
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "app/GameApp.h"
#include "game/boot/GameBoot.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "engine/device/Screen.h"
#include "engine/net/WebRequestManager.h"
#include "game/data/DataManager.h"
#include "game/data/LanguagesManager.h"
#include "game/level/CameraMgr.h"
#include "game/level/PlayerMgr.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/ResmgrNative.h"
#include "game/resources/SoundAssetManager.h"
#include "game/shell/GameLog.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/PointerTap.h"
#include "game/ui/PrepareWnd.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/WindowManager.h"
#include "tests/support/NginxServer.h"

namespace {

namespace fs = std::filesystem;
using namespace TernGames;

void Forget() {
    PlayerMgr::DestroyInstance();
    CameraMgr::DestroyInstance();
    TernGameRes::NoteAssetManager::DestroyInstance();
    TernGameRes::SoundAssetManager::DestroyInstance();
    TernGameRes::ResmgrNative::DestroyInstance();
    LanguagesManager::DestroyInstance();
    WindowManager::Reset();
    engine::Input::Reset();
}

// Seconds of game time from the tap to the prepare screen; negative when it did not come.
double TapToPrepare(const std::string& url, const fs::path& data, int card, benchmark::State& state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(data, ec);
    Forget();
    engine::Paths::SetDataFolder(data);
    double seconds = -1;
    {
        auto world = std::make_unique<engine::World>();
        auto boot = std::make_unique<GameBoot>(*world, GameBoot::Options{.persistentPrefs = true, .dataDir = data.string()});
        auto& net = engine::WebRequestManager::Instance();
        auto until = [&](const std::function<bool()>& done, int frames) {
            for (int i = 0; i < frames && !done(); ++i) {
                if (net.ActiveCount() > 0) net.Wait(1);
                world->RunFrames(1, 1.0 / 60);
            }
            return done();
        };
        DataManager::SetIsFirstStart(false);
        auto app = std::make_unique<GameApp>(*world);
        app->SetContentUrl(url);
        app->Begin();
        NormalSongCard* target = nullptr;
        const bool listed = until(
            [&] {
                auto* list = SongListWnd::Exist() ? SongListWnd::Instance()->ScrollView() : nullptr;
                target = list ? dynamic_cast<NormalSongCard*>(list->CardAt(card)) : nullptr;
                return target && target->m_playBtnGo.Get() && target->m_playBtnGo.Get()->ActiveInHierarchy();
            },
            6000);
        until([] { return false; }, 60); // the list settles in
        if (listed) {
            const double start = world->Time().time;
            state.ResumeTiming();
            PointerTap::Press(target->m_playBtnGo.Get());
            world->RunFrames(1, 1.0 / 60);
            PointerTap::Release();
            if (until([] { return PrepareWnd::Exist(); }, 60 * 60)) seconds = world->Time().time - start;
            state.PauseTiming();
        }
        PointerTap::Release();
        app.reset();
        WindowManager::Reset();
        boot.reset();
        world.reset();
    }
    Forget();
    state.ResumeTiming();
    return seconds;
}

void Run(benchmark::State& state, int card) {
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    engine::Paths::SetResourceRoots({std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated"});
    engine::Device::SetSystemLanguage("English");
    engine::Screen::Set(1080, 1920, 160.f);
    std::string pattern = (fs::temp_directory_path() / "tt-bench-tap-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    {
        tt::test::NginxServer nginx(fs::path(TT_BINARY_DIR) / "content-server");
        if (!nginx.Available()) {
            state.SkipWithError(nginx.Why().c_str());
        } else {
            double game = 0;
            for (auto _ : state) {
                const double s = TapToPrepare(nginx.Url("/{0}"), dir / "data", card, state);
                if (s < 0) state.SkipWithError("the prepare screen did not come");
                game += s;
            }
            state.counters["game_seconds"] = game / static_cast<double>(state.iterations());
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void BM_TapServedSongToPrepare(benchmark::State& state) { Run(state, 1); } // song02
void BM_TapBuiltInSongToPrepare(benchmark::State& state) { Run(state, 0); } // song01

BENCHMARK(BM_TapServedSongToPrepare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_TapBuiltInSongToPrepare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
