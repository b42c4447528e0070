// How far the heard music and the play time get apart over a long song, with the follower correcting the
// game clock: through SDL's output (dummy driver, real time) and through the silent device (game time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "game/level/MusicFollower.h"

namespace {

constexpr int kRate = 44100;

// Silence of any length without holding it: a stream that writes zeros.
class SilentStream : public engine::AudioStream {
public:
    bool Seek(std::int64_t) override { return true; }
    std::int64_t Read(float* out, std::int64_t frames) override {
        std::fill(out, out + frames * 2, 0.0f);
        return frames;
    }
};

std::shared_ptr<engine::AudioClip> LongSong(double seconds) {
    return engine::AudioClip::CreateStreamed("long", static_cast<std::int64_t>(seconds * kRate), 2, kRate,
                                             [] { return std::make_unique<SilentStream>(); });
}

struct Gaps {
    double max = 0, sum = 0;
    long count = 0;
    int seeks = 0;
};

// One 60 fps game loop: play time moves by the frame's time at the follower's rate; `advance` lets the
// device move (the silent one by game time, SDL's by itself).
template <class Wait> Gaps Follow(engine::AudioSource& music, double seconds, Wait wait) {
    MusicFollower follower;
    Gaps g;
    double play = 0, rate = 1;
    bool aligned = false;
    music.Play();
    for (long frame = 0; play < seconds; ++frame) {
        const double dt = wait(rate);
        play += dt * rate;
        const bool heard = music.IsHeardSinceSeek();
        const double at = music.GetTime();
        auto step = follower.Update(at, heard, music.GetLatency(), music.GetPace(), play, dt);
        if (heard && aligned && !step.seekTo) {
            const double gap = std::abs(at - play) * 1000;
            g.max = std::max(g.max, gap);
            g.sum += gap;
            ++g.count;
        }
        if (heard && !step.seekTo) aligned = true;
        if (step.seekTo) {
            music.SetTime(*step.seekTo);
            ++g.seeks;
        }
        rate = step.rate;
    }
    return g;
}

void Report(benchmark::State& state, const Gaps& g) {
    state.counters["max_gap_ms"] = g.max;
    state.counters["mean_gap_ms"] = g.count ? g.sum / g.count : 0;
    state.counters["seeks"] = g.seeks;
}

void BM_SyncSilentDevice(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        engine::NullAudioDevice device(kRate);
        engine::AudioSource music(device);
        music.SetClip(LongSong(seconds + 5));
        // The game advances the silent device by each frame's game time, as the frame loop does.
        Gaps g = Follow(music, seconds, [&](double rate) {
            device.Advance(rate / 60.0);
            return 1.0 / 60.0;
        });
        Report(state, g);
    }
}
BENCHMARK(BM_SyncSilentDevice)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SyncSdlDummyDriver(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        auto device = engine::SdlAudioDevice::Open(kRate);
        if (!device) {
            state.SkipWithError("no SDL output");
            return;
        }
        engine::AudioSource music(*device);
        music.SetClip(LongSong(seconds + 5));
        auto last = std::chrono::steady_clock::now();
        auto next = last;
        Gaps g = Follow(music, seconds, [&](double) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            const auto now = std::chrono::steady_clock::now();
            const double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            return dt;
        });
        Report(state, g);
    }
}
// Real time: ten minutes. TT_SYNC_SECONDS shortens it for a quick look.
BENCHMARK(BM_SyncSdlDummyDriver)
    ->Arg(std::getenv("TT_SYNC_SECONDS") ? std::atoi(std::getenv("TT_SYNC_SECONDS")) : 600)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
