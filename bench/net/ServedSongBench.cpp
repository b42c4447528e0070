// What a tap on a served song waits for before the prepare screen: its audio package and chart fetched
// through the asset managers (download, SHA-1 and size check, package read, streamed clip opened) from
// nginx serving the build's content server folder on loopback, on a fresh data folder after the start-up
// update. Against it: the same song from the cache of an earlier run, and the built-in song.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/net/WebRequestManager.h"
#include "game/resources/Const.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/ResmgrNative.h"
#include "game/resources/SoundAssetManager.h"
#include "game/resources/UpdateHelper.h"
#include "tests/support/NginxServer.h"

namespace {

namespace fs = std::filesystem;
using namespace TernGameRes;

struct Fixture {
    fs::path dir;
    std::unique_ptr<tt::test::NginxServer> nginx;
    engine::NullAudioDevice device;
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "tt-bench-served-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        engine::Paths::SetResourceRoots({std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated"});
        engine::Paths::SetDataFolder(dir / "data");
        engine::AudioDevice::SetCurrent(&device);
        Const::SetVerCode();
        nginx = std::make_unique<tt::test::NginxServer>(fs::path(TT_BINARY_DIR) / "content-server");
    }
    ~Fixture() {
        nginx.reset();
        engine::AudioDevice::SetCurrent(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void Frame(engine::World& world) {
    engine::WebRequestManager::Instance().Wait(1);
    world.RunFrames(1, 1.0 / 60);
}

// A fresh start: the resource manager and the asset managers forget everything; with `wipe` the cache goes too.
// Runs the start-up update to its end.
bool StartUp(engine::World& world, Fixture& f, bool wipe) {
    ResmgrNative::DestroyInstance();
    NoteAssetManager::DestroyInstance();
    SoundAssetManager::DestroyInstance();
    if (wipe) {
        std::error_code ec;
        fs::remove_all(f.dir / "data", ec);
    }
    bool finished = false;
    auto* helper = UpdateHelper::Instance();
    helper->OnDownLoadFinish.push_back([&] { finished = true; });
    helper->BeginUpdate(f.nginx->Url("/{0}"), {Const::RES_GROUP(), Const::RES_GROUP1}, 5, true);
    for (int i = 0; i < 2000 && !(finished && ResmgrNative::Instance().taskFinished); ++i) Frame(world);
    return finished;
}

// The song's audio and chart, as the game scene asks for them; false when either failed.
bool FetchSong(engine::World& world, const std::string& song) {
    std::optional<int> sound, note;
    SoundAssetManager::Instance().Preload({song}, [&](int i) { sound = i; }, [](float) {});
    NoteAssetManager::Instance().Preload({song}, [&](int i) { note = i; });
    for (int i = 0; i < 100000 && !(sound && note); ++i) Frame(world);
    return sound == 0 && note == 0 && SoundAssetManager::Instance().Load(song);
}

void Run(benchmark::State& state, const std::string& song, bool wipe) {
    Fixture& f = Shared();
    if (!f.nginx->Available()) {
        state.SkipWithError(f.nginx->Why().c_str());
        return;
    }
    std::unique_ptr<engine::World> world;
    for (auto _ : state) {
        state.PauseTiming();
        world.reset();
        world = std::make_unique<engine::World>();
        if (!StartUp(*world, f, wipe)) state.SkipWithError("the start-up update did not finish");
        state.ResumeTiming();
        if (!FetchSong(*world, song)) state.SkipWithError("the song did not load");
    }
    world.reset();
}

void BM_ServedSongFirstUse(benchmark::State& state) { Run(state, "song02", true); }
void BM_ServedSongFromCache(benchmark::State& state) { Run(state, "song02", false); }
void BM_BuiltInSong(benchmark::State& state) { Run(state, "song01", true); }

BENCHMARK(BM_ServedSongFirstUse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(BM_ServedSongFromCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(BM_BuiltInSong)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
