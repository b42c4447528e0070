// What checking a cached file before use costs, against what using it costs anyway: a song's audio
// package and a chart from the build's content server folder, read whole from the disk (the page cache
// is warm after the first read, as on a device that just wrote or read it), then checked by size alone
// or by size and SHA-1, then opened as the game opens them (package read, streamed clip opened).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/audio/Mp3Decoder.h"
#include "engine/files/ContentPackage.h"
#include "engine/files/Crypto.h"
#include "engine/files/Files.h"

namespace {

namespace fs = std::filesystem;

const fs::path kServer = fs::path(TT_BINARY_DIR) / "content-server/resources";

struct Cached {
    fs::path path;
    std::vector<std::uint8_t> bytes;
    std::string hash;
};

const Cached& File(int which) {
    static const Cached files[] = {
        [] {
            Cached c{kServer / "sounds/song02", {}, {}};
            c.bytes = engine::ReadFileBytes(c.path).value_or(std::vector<std::uint8_t>{});
            c.hash = engine::Base64Encode(engine::Sha1Bytes(c.bytes));
            return c;
        }(),
        [] {
            Cached c{kServer / "notes/song02.txt", {}, {}};
            c.bytes = engine::ReadFileBytes(c.path).value_or(std::vector<std::uint8_t>{});
            c.hash = engine::Base64Encode(engine::Sha1Bytes(c.bytes));
            return c;
        }(),
    };
    return files[which];
}

void Label(benchmark::State& state, const Cached& f) {
    state.SetLabel(f.path.filename().string() + " " + std::to_string(f.bytes.size()) + " B");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}

// The read every load of a cached copy does.
void BM_ReadCachedCopy(benchmark::State& state) {
    const Cached& f = File(static_cast<int>(state.range(0)));
    if (f.bytes.empty()) return state.SkipWithError("the build packs the content server folder");
    for (auto _ : state) benchmark::DoNotOptimize(engine::ReadFileBytes(f.path));
    Label(state, f);
}
BENCHMARK(BM_ReadCachedCopy)->Arg(0)->Arg(1);

void BM_CheckSizeOnly(benchmark::State& state) {
    const Cached& f = File(static_cast<int>(state.range(0)));
    const auto expected = static_cast<std::int64_t>(f.bytes.size());
    for (auto _ : state) {
        bool ok = static_cast<std::int64_t>(f.bytes.size()) == expected;
        benchmark::DoNotOptimize(ok);
    }
    Label(state, f);
}
BENCHMARK(BM_CheckSizeOnly)->Arg(0)->Arg(1);

// The check the game makes on the bytes it has read.
void BM_CheckSizeAndHash(benchmark::State& state) {
    const Cached& f = File(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bool ok = f.bytes.size() == File(static_cast<int>(state.range(0))).bytes.size() &&
                  engine::Base64Encode(engine::Sha1Bytes(f.bytes)) == f.hash;
        benchmark::DoNotOptimize(ok);
    }
    Label(state, f);
}
BENCHMARK(BM_CheckSizeAndHash)->Arg(0)->Arg(1);

// What the game does with a song's package after the check: open it and the streamed clip.
void BM_OpenSongPackage(benchmark::State& state) {
    const Cached& f = File(0);
    if (f.bytes.empty()) return state.SkipWithError("the build packs the content server folder");
    for (auto _ : state) {
        auto package = engine::ContentPackage::LoadFromBytes(f.bytes);
        auto clip = package ? package->LoadBytes("song02.mp3") : std::nullopt;
        auto opened = clip ? engine::Mp3Decoder::OpenBytes(
                                 std::make_shared<const std::vector<std::uint8_t>>(std::move(*clip)), "song02", 44100)
                           : nullptr;
        benchmark::DoNotOptimize(opened);
    }
    Label(state, f);
}
BENCHMARK(BM_OpenSongPackage);

} // namespace

BENCHMARK_MAIN();
