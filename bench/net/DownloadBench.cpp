// A 100 MB download from nginx on loopback: the engine's web request streaming into a file against the
// curl command line doing the same, in one run; the downloader (which also reads the finished file back
// for its caller); and a resume of a half-downloaded file, counting the body bytes nginx sent.
// Run with --benchmark_enable_random_interleaving=true on a shared machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestManager.h"
#include "game/resources/DownTaskRunner.h"
#include "tests/support/NginxServer.h"

// POSIX leaves this declaration to the program; BM_CurlCommandLine passes it on so that curl runs
// with the benchmark's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
// 104,857,600 bytes, a whole number of 1 MiB blocks, so the 100 writes in Fixture produce exactly
// this size.
constexpr size_t kSize = 100u << 20;

// The temporary directory has two sides: `root` is what nginx serves, `cache` is where the
// benchmarks write.
struct Fixture {
    fs::path dir;
    std::unique_ptr<tt::test::NginxServer> nginx;
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "tt-bench-net-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the pattern sits in a writable
        // string.
        dir = ::mkdtemp(pattern.data());
        fs::create_directories(dir / "root/resources/sounds");
        std::ofstream out(dir / "root/resources/sounds/big", std::ios::binary);
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < kSize / block.size(); ++i) {
            // One byte in 64 is set and the rest stay zero: in block 1 the byte at offset 128
            // becomes 1 + 2 = 3. The value depends on the block number, so neighbouring blocks
            // differ.
            for (size_t j = 0; j < block.size(); j += 64) block[j] = static_cast<char>(i + j / 64);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        // The stream is still in scope here, so it is closed by hand to put its buffered tail on
        // disk before the server starts.
        out.close();
        fs::create_directories(dir / "cache");
        nginx = std::make_unique<tt::test::NginxServer>(dir / "root");
    }
    ~Fixture() {
        // The server goes first, since it works from the directory removed below. The error_code
        // overload keeps a failed removal from throwing out of a destructor.
        nginx.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path Target() const { return dir / "cache/resources/sounds/big"; }
};

// Built on the first call and kept until exit, so the big file is written once, and outside the
// benchmarks' timed loops.
Fixture& Shared() {
    static Fixture f;
    return f;
}

// Streams the body into a file, as a download sink does, and nothing more.
class FileSink : public engine::DownloadHandler {
public:
    explicit FileSink(const fs::path& path) : m_buffer(204800) {
        m_file = std::fopen(path.c_str(), "wb");
        // setvbuf has to come before any other operation on the stream. The buffer must also
        // outlive fclose, and it does: the destructor body closes the file before the members are
        // destroyed.
        if (m_file) std::setvbuf(m_file, m_buffer.data(), _IOFBF, m_buffer.size());
    }
    ~FileSink() override {
        if (m_file) std::fclose(m_file);
    }
    // False when the file did not open or the write came up short. True only means stdio took the
    // bytes; the last ones reach the file at fclose.
    bool ReceiveData(const std::uint8_t* data, std::size_t n) override {
        return m_file && std::fwrite(data, 1, n, m_file) == n;
    }

private:
    std::FILE* m_file = nullptr;
    std::vector<char> m_buffer;
};

void BM_EngineWebRequest(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.nginx->Available()) {
        state.SkipWithError(f.nginx->Why().c_str());
        return;
    }
    auto& net = engine::WebRequestManager::Instance();
    fs::path out = f.dir / "cache/engine.out";
    for (auto _ : state) {
        {
            engine::WebRequest r(f.nginx->Url("/resources/sounds/big"));
            r.SetDownloadHandler(std::make_unique<FileSink>(out));
            r.Send();
            while (!r.IsDone()) {
                net.Wait(100);
                net.Poll();
            }
            if (r.IsNetworkError() || r.IsHttpError()) state.SkipWithError("download failed");
        }
        // The request and the sink handed to it ended with the block above, so up to 204,800
        // buffered bytes are flushed before the size is read.
        if (fs::file_size(out) != kSize) state.SkipWithError("short file");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

// Reports only the network and HTTP flags, so callers compare the size of Target() themselves. The
// relative path given to the task, under the runner's `cache` folder, is that same Target().
bool Download(Fixture& f) {
    auto task = std::make_shared<TernGameRes::DownTask>(f.nginx->Url("/resources/sounds/big"), "resources/sounds/big", "",
                                                        true, nullptr, nullptr);
    TernGameRes::DownTaskRunner runner(task, (f.dir / "cache").string());
    auto& net = engine::WebRequestManager::Instance();
    while (!runner.IsDone()) {
        net.Wait(100);
        net.Poll();
    }
    return !runner.www->IsNetworkError() && !runner.www->IsHttpError();
}

void BM_Downloader(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.nginx->Available()) {
        state.SkipWithError(f.nginx->Why().c_str());
        return;
    }
    for (auto _ : state) {
        // Without this the next iteration would start with a finished file already in place.
        fs::remove(f.Target());
        if (!Download(f) || fs::file_size(f.Target()) != kSize) state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_CurlCommandLine(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.nginx->Available()) {
        state.SkipWithError(f.nginx->Why().c_str());
        return;
    }
    std::string url = f.nginx->Url("/resources/sounds/big");
    std::string out = (f.dir / "cache/curl.out").string();
    for (auto _ : state) {
        // The argument list must end in a null pointer. Starting the process is part of the time
        // measured for curl.
        const char* argv[] = {"curl", "-s", "-o", out.c_str(), url.c_str(), nullptr};
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("curl is not installed");
            return;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Zero means a normal exit with code 0. Without its fail option curl also exits 0 on an
        // HTTP error page, and the size check catches that.
        if (status != 0 || fs::file_size(out) != kSize) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

// Half of the file is on disk; the resume must ask for, and get, only the other half.
void BM_ResumeHalf(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.nginx->Available()) {
        state.SkipWithError(f.nginx->Why().c_str());
        return;
    }
    // The count for this path also includes what earlier benchmarks downloaded, so only the growth
    // from here on belongs to the resumes.
    size_t sentBefore = f.nginx->BodyBytesSent("/resources/sounds/big");
    size_t resumes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(f.Target());
        {
            // The first half goes under the target's name plus `.temp`. Both streams close at the
            // end of this block, so the half is on disk before timing resumes.
            std::ifstream in(f.dir / "root/resources/sounds/big", std::ios::binary);
            std::ofstream part(f.Target().string() + ".temp", std::ios::binary);
            std::string half(kSize / 2, '\0');
            in.read(half.data(), static_cast<std::streamsize>(half.size()));
            part.write(half.data(), static_cast<std::streamsize>(half.size()));
        }
        state.ResumeTiming();
        if (!Download(f) || fs::file_size(f.Target()) != kSize) state.SkipWithError("resume failed");
        ++resumes;
    }
    // nginx logs a request as it finishes sending it; give the log a moment.
    size_t sent = 0;
    // Waits at most about a second (100 times 10 ms). Three resumes need at least 3 * 52,428,800 =
    // 157,286,400 bytes in the log to stop early.
    for (int i = 0; i < 100; ++i) {
        sent = f.nginx->BodyBytesSent("/resources/sounds/big") - sentBefore;
        if (sent >= resumes * (kSize / 2)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    state.counters["server_bytes_per_resume"] = static_cast<double>(sent) / static_cast<double>(resumes);
    // 0.5 means nginx sent just the missing half; 1.0 means it sent the whole file again.
    state.counters["fraction_of_file"] = static_cast<double>(sent) / static_cast<double>(resumes * kSize);
    // Counts only the half that had to be fetched, so the rate is not flattered by bytes already
    // on disk.
    state.SetBytesProcessed(static_cast<int64_t>(resumes * (kSize / 2)));
}

// Real time is used because waiting, nginx and the curl child do not show in this process's CPU
// time.
BENCHMARK(BM_EngineWebRequest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(7);
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(7);
BENCHMARK(BM_Downloader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(7);
BENCHMARK(BM_ResumeHalf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
