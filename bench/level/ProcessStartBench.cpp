// What a run of the game binary costs before it does anything of its own: `--help`, which loads the
// program and its libraries and exits, and `simulate` of a ten-note chart, which adds the boot a chart
// check needs. Each iteration is one whole process, started and waited for.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern "C" char** environ;

namespace {

const std::string kBinary = std::string(TT_BINARY_DIR) + "/app/tempotrail";

bool RunQuietly(std::vector<std::string> args) {
    args.insert(args.begin(), kBinary);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, kBinary.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Run(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state)
        if (!RunQuietly(args)) {
            state.SkipWithError(("the game binary failed: " + kBinary).c_str());
            break;
        }
}

void BM_ProcessStartHelp(benchmark::State& state) {
    Run(state, {"--help"});
}
BENCHMARK(BM_ProcessStartHelp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);

void BM_ProcessStartSimulateTenNotes(benchmark::State& state) {
    Run(state, {"simulate", "--chart", std::string(TT_SOURCE_DIR) + "/tests/fixtures/level/straight.txt",
                "--bpm", "120", "--json"});
}
BENCHMARK(BM_ProcessStartSimulateTenNotes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
