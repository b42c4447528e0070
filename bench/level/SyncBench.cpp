// How far the heard music and the play time get apart over a long song, with the follower correcting the
// game clock: through SDL's output (dummy driver, real time) and through the silent device (game time).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <random>
#include <thread>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "game/level/MusicFollower.h"
#include "game/shell/LatencyCalibration.h"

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
    double stallMax = 0; // the gap on the frames a stall was seen, before its seek
    long count = 0;
    int seeks = 0;
};

// Frames paced to a 60 Hz screen by sleeping; each call gives the real time since the last one.
struct ScreenFrames {
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point next = last;
    double operator()() {
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        const auto now = std::chrono::steady_clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        return dt;
    }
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
        if (heard && aligned && step.seekTo) g.stallMax = std::max(g.stallMax, std::abs(at - play) * 1000);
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
    state.counters["stall_gap_ms"] = g.stallMax;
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
        ScreenFrames frames;
        Gaps g = Follow(music, seconds, [&](double) { return frames(); });
        Report(state, g);
    }
}
// Real time: ten minutes. TT_SYNC_SECONDS shortens it for a quick look.
BENCHMARK(BM_SyncSdlDummyDriver)
    ->Arg(std::getenv("TT_SYNC_SECONDS") ? std::atoi(std::getenv("TT_SYNC_SECONDS")) : 600)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

extern "C" char** environ;

// A sound server of our own: a null sink on a socket in a fresh runtime folder, so the run neither needs
// nor disturbs a desktop's server, and is stopped (its folder removed) when the benchmark ends.
class PrivatePulse {
public:
    PrivatePulse() {
        char tmpl[] = "/tmp/tt-pulse-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        m_dir = tmpl;
        const std::string socket = m_dir + "/native";
        // The caller's environment less anything that would lead the server to another one's files.
        auto dropped = [](const std::string& kv) {
            for (const char* name : {"XDG_RUNTIME_DIR=", "HOME=", "PULSE_", "DBUS_SESSION_BUS_ADDRESS="})
                if (kv.rfind(name, 0) == 0) return true;
            return false;
        };
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (!dropped(*e)) env.emplace_back(*e);
        env.push_back("XDG_RUNTIME_DIR=" + m_dir);
        env.push_back("HOME=" + m_dir);
        env.push_back("PULSE_RUNTIME_PATH=" + m_dir + "/run");
        env.push_back("PULSE_STATE_PATH=" + m_dir + "/state");
        std::vector<std::string> args = {"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
                                         "--log-target=stderr", "--log-level=error",
                                         "-L", "module-null-sink sink_name=tt_null rate=44100",
                                         "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket};
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&m_pid, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) {
            m_pid = -1;
            return;
        }
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::filesystem::exists(socket)) m_server = "unix:" + socket;
    }
    ~PrivatePulse() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;
    // Empty when the server could not be started (pulseaudio missing).
    const std::string& Server() const { return m_server; }

private:
    std::string m_dir, m_server;
    pid_t m_pid = -1;
};

// The same ten minutes through SDL's PulseAudio backend into a private server's null sink, which plays at
// the server's own real-time pace as a sound card would.
void BM_SyncSdlPulseNullSink(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    PrivatePulse pulse;
    if (pulse.Server().empty()) {
        state.SkipWithError("pulseaudio could not be started (scripts/setup installs it)");
        return;
    }
    setenv("PULSE_SERVER", pulse.Server().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    for (auto _ : state) {
        auto device = engine::SdlAudioDevice::Open(kRate);
        if (!device) {
            state.SkipWithError("SDL's pulseaudio output did not open");
            break;
        }
        engine::AudioSource music(*device);
        music.SetClip(LongSong(seconds + 5));
        ScreenFrames frames;
        Gaps g = Follow(music, seconds, [&](double) { return frames(); });
        Report(state, g);
        state.counters["latency_ms"] = music.GetLatency() * 1000;
    }
    unsetenv("PULSE_SERVER");
    unsetenv("SDL_AUDIODRIVER");
}
BENCHMARK(BM_SyncSdlPulseNullSink)
    ->Arg(std::getenv("TT_SYNC_SECONDS") ? std::atoi(std::getenv("TT_SYNC_SECONDS")) : 600)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The latency calibration against an output with 80 ms the device does not report (headphones): a player
// taps when each click reaches the ear, give or take 10 ms, at a moment the game sees on its next frame; the
// window's rule (the tap at the heard position, less half a frame) gives the offset.
constexpr double kSyntheticLatency = 0.080;
constexpr double kBeat = 60.0 / 97, kFirstBeat = 4 * kBeat; // the calibration window's tempo and count-in

template <class Wait> double CalibrationError(engine::AudioSource& music, unsigned seed, Wait wait) {
    std::mt19937 random(seed);
    std::normal_distribution<double> human(0.0, 0.010);
    TernGameLibs::LatencyCalibration calibration(kFirstBeat, kBeat);
    // The clicks fall anywhere between two frames, as they would for a player.
    music.SetTime(std::uniform_real_distribution<double>(0.0, 1.0 / 60)(random));
    music.Play();
    double clock = 0, lastClock = 0, lastHeard = music.GetTime();
    int beat = 0;
    double tapAt = -1; // the clock time the finger lands for `beat`
    while (beat < TernGameLibs::LatencyCalibration::kBeats) {
        const double dt = wait();
        clock += dt;
        const double heard = music.GetTime();
        if (tapAt >= 0 && clock >= tapAt) {
            calibration.Tap(heard - 0.5 * dt);
            ++beat;
            tapAt = -1;
        }
        const double due = kFirstBeat + beat * kBeat;
        if (tapAt < 0 && heard >= due && beat < TernGameLibs::LatencyCalibration::kBeats) {
            // When the click was heard, between the last frame and this one, then the ear and the finger.
            const double crossed =
                heard > lastHeard ? lastClock + (clock - lastClock) * (due - lastHeard) / (heard - lastHeard)
                                  : clock;
            tapAt = crossed + kSyntheticLatency + human(random);
        }
        lastClock = clock;
        lastHeard = heard;
    }
    music.Stop();
    const auto result = calibration.Evaluate();
    return result.accepted ? std::abs(result.offsetMs - kSyntheticLatency * 1000) : 1e9;
}

void ReportCalibration(benchmark::State& state, std::vector<double> errors) {
    std::sort(errors.begin(), errors.end());
    state.counters["median_error_ms"] = errors[errors.size() / 2];
    state.counters["worst_error_ms"] = errors.back();
    state.counters["players"] = static_cast<double>(errors.size());
}

void BM_CalibrationSilentDevice(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> errors;
        for (unsigned seed = 1; seed <= 101; ++seed) {
            engine::NullAudioDevice device(kRate);
            engine::AudioSource music(device);
            music.SetClip(LongSong(30));
            errors.push_back(CalibrationError(music, seed, [&] {
                device.Advance(1.0 / 60.0);
                return 1.0 / 60.0;
            }));
        }
        ReportCalibration(state, errors);
    }
}
BENCHMARK(BM_CalibrationSilentDevice)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CalibrationSdlDummyDriver(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        auto device = engine::SdlAudioDevice::Open(kRate);
        if (!device) {
            state.SkipWithError("no SDL output");
            return;
        }
        std::vector<double> errors;
        for (unsigned seed = 1; seed <= 3; ++seed) {
            engine::AudioSource music(*device);
            music.SetClip(LongSong(30));
            ScreenFrames frames;
            errors.push_back(CalibrationError(music, seed, [&] { return frames(); }));
        }
        ReportCalibration(state, errors);
    }
}
BENCHMARK(BM_CalibrationSdlDummyDriver)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
