/*
 * Measures importing a song at three depths: decoding the file, analysing audio already decoded,
 * and the whole importer with its chart check. The three share one long MP3, joined from the built
 * songs on first use and kept for the rest of the process. Each benchmark does its own setup and
 * finds the audio length before its timed loop, so any of them can be run alone. Speed is reported
 * as seconds of audio handled per second.
 */
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/ChartCheck.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "game/import/AudioFileReader.h"
#include "game/import/BeatTracker.h"
#include "game/import/SongAnalysis.h"
#include "game/import/SongImporter.h"
#include "game/shell/GameLog.h"

namespace fs = std::filesystem;
using namespace TernGames;

namespace {

// A song of at least four minutes: the demo songs' MP3 streams one after another.
const std::string& FourMinuteMp3() {
    static std::string path = [] {
        const fs::path out = fs::temp_directory_path() / ("tt_bench_import_" + std::to_string(::getpid()) + ".mp3");
        std::ofstream file(out, std::ios::binary);
        double seconds = 0;
        // The cap of 20 rounds ends the loop when no song can be read and seconds stays at 0. With
        // six songs of 30 s, round one gives 180 s and the second song of round two reaches 240
        // and ends both loops.
        for (int round = 0; seconds < 240.0 && round < 20; ++round) {
            for (int i = 1; i <= 6 && seconds < 240.0; ++i) {
                const fs::path song = fs::path(TT_BINARY_DIR) / "songs/Sounds/Songs" / ("song0" + std::to_string(i) + ".mp3");
                auto bytes = engine::ReadFileBytes(song);
                if (!bytes) continue;
                // An MP3 is a run of frames with their own headers, so files laid end to end can
                // be decoded as one stream.
                file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
                MonoAudio a;
                std::string error;
                if (AudioFileReader::Read(song.string(), a, error)) seconds += a.Seconds();
            }
        }
        return out.string();
    }();
    return path;
}

// Decodes the whole file to learn its length, which is why callers use it outside their timed
// loops.
double Seconds(const std::string& path) {
    MonoAudio a;
    std::string error;
    AudioFileReader::Read(path, a, error);
    return a.Seconds();
}

void Setup() {
    engine::Paths::SetResourceRoots({std::string(TT_SOURCE_DIR) + "/assets", std::string(TT_BINARY_DIR) + "/generated",
             std::string(TT_BINARY_DIR) + "/songs"});
    engine::Log::SetStderr(false);
}

void BM_ImportDecode(benchmark::State& state) {
    Setup();
    const std::string& path = FourMinuteMp3();
    const double length = Seconds(path);
    for (auto _ : state) {
        MonoAudio a;
        std::string error;
        benchmark::DoNotOptimize(AudioFileReader::Read(path, a, error));
    }
    state.counters["audio_s"] = length;
    // kIsRate divides by the measured time, CPU time here as UseRealTime is not set. Ten passes
    // over 240 s of audio in 8 s give 300.
    state.counters["x_realtime"] = benchmark::Counter(length * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

void BM_ImportAnalysis(benchmark::State& state) {
    Setup();
    MonoAudio a;
    std::string error;
    // Decoded once, ahead of the loop, so that the timing covers analysis alone.
    AudioFileReader::Read(FourMinuteMp3(), a, error);
    for (auto _ : state) {
        SongFeatures f = SongAnalysis::Analyze(a);
        auto env = BeatTracker::Normalise(f.onset, f.frameRate);
        auto metre = BeatTracker::ChooseMetre(env, BeatTracker::Normalise(f.low, f.frameRate),
                                              BeatTracker::Normalise(f.mid, f.frameRate), f.frameRate);
        // Keeps the compiler from dropping work whose result nothing else reads.
        benchmark::DoNotOptimize(metre.beats);
    }
    state.counters["x_realtime"] = benchmark::Counter(a.Seconds() * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

// Decode, analysis, chart and the simulator's check with its relax rounds: the whole import of one file.
void BM_ImportWhole(benchmark::State& state) {
    Setup();
    const std::string& path = FourMinuteMp3();
    const double length = Seconds(path);
    // Declared outside the loop so that the last iteration's values are still there for the
    // counters.
    int notes = 0, rounds = 0;
    double bpm = 0;
    for (auto _ : state) {
        auto r = SongImporter::Analyze(path, ImportDifficulty::Normal, CheckChartPlayable);
        notes = r.notes;
        rounds = r.relaxRounds;
        bpm = r.bpm;
    }
    state.counters["audio_s"] = length;
    state.counters["notes"] = notes;
    state.counters["relax_rounds"] = rounds;
    state.counters["bpm"] = bpm;
    state.counters["x_realtime"] = benchmark::Counter(length * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ImportDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportWhole)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
