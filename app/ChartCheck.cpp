/*
 * Judges whether a chart can be played through without a hit, either in this process or in a child
 * running the simulate command. The first way plays the chart under scripted steering in a world
 * of its own and reads the session's hits, resetting the level's singletons before and after. The
 * second hands the chart over in a temporary file and takes the verdict from the JSON on the
 * child's standard output.
 */
#include "app/ChartCheck.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/LevelSession.h"
#include "app/ScriptedSteering.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Files.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/boot/GameBoot.h"
#include "game/level/CameraMgr.h"
#include "game/level/InputManager.h"
#include "game/level/PlayerMgr.h"
#include "game/level/RingData.h"
#include "game/shell/GameLog.h"

namespace fs = std::filesystem;

bool CheckChartPlayable(const std::string& chartText, float bpm, std::vector<int>& hits) {
    hits.clear();
    auto parsed = RingData::ParseChart(chartText);
    // The test is written as !(bpm > 0) so that NaN is refused along with zero and negative
    // tempos.
    if (!parsed || parsed.Value().size() < 2 || !(bpm > 0)) return false;
    const float lastSeconds = parsed.Value().back()->StartTime / 1000.f;
    // The check plays in its own world, whose profile goes with it.
    const int level = TernGameLibs::GameLog::DebugLevel;
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    PlayerMgr::DestroyInstance();
    CameraMgr::DestroyInstance();
    bool finished = false;
    {
        // Locals go in reverse order, so steering and session are gone before the world they were
        // built on, and the managers are destroyed only after the block.
        engine::World world;
        GameBoot boot(world, {});
        LevelSession::Settings settings;
        settings.chartText = chartText;
        settings.bpm = bpm;
        settings.maxRevives = 1 << 20;
        LevelSession session(world, settings);
        ScriptedSteering steering(world);
        TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);
        session.onRunStarted.Add([&] { steering.SetActive(true); });
        session.Begin();
        // A frame budget at 0.02 s a frame with a minute to spare: a last record at 120 s gives
        // 180 / 0.02 = 9000 frames.
        const int maxFrames = static_cast<int>((lastSeconds + 60.f) / 0.02f);
        world.RunUntil([&] { return session.Finished() || (session.Failed() && !session.Running()); },
                       maxFrames);
        finished = session.Finished() && !session.Failed();
        hits = session.Hits();
        if (!finished && hits.empty()) engine::Log::Warn("import: the check run did not finish");
    }
    PlayerMgr::DestroyInstance();
    CameraMgr::DestroyInstance();
    TernGameLibs::GameLog::DebugLevel = level;
    return finished && hits.empty();
}

namespace {
std::string& CheckProgram() {
    static std::string path;
    return path;
}
} // namespace

ScopedChartCheckProgram::ScopedChartCheckProgram(const std::string& path) : m_previous(CheckProgram()) {
    CheckProgram() = path;
}
ScopedChartCheckProgram::~ScopedChartCheckProgram() {
    CheckProgram() = m_previous;
}

bool CheckChartInChildProcess(const std::string& chartText, float bpm, std::vector<int>& hits) {
    hits.clear();
    // Process id and serial together keep the file names of simultaneous checks apart, across
    // threads and across processes.
    static std::atomic<int> serial{0};
    std::error_code ec;
    const fs::path exe = CheckProgram().empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(CheckProgram());
    if (ec) {
        engine::Log::Error("import: cannot find this program for the chart check: " + ec.message());
        return false;
    }
    const fs::path chart = fs::temp_directory_path(ec) /
                           ("tempotrail-check-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".txt");
    if (ec || !engine::WriteFileAtomic(chart, chartText)) return false;
    char bpmText[32];
    std::snprintf(bpmText, sizeof bpmText, "%.4f", static_cast<double>(bpm));
    // Arguments go straight to the program: no shell sees the path.
    std::vector<std::string> args = {exe.string(), "simulate", "--chart", chart.string(), "--bpm", bpmText, "--json"};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    // Close-on-exec keeps a child spawned meanwhile by another thread from holding this write end
    // open, which would delay the end of file below. The dup2 copy made for standard output does
    // not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        engine::RemoveFile(chart);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[4096];
        // Zero means end of file, which can only come because the parent closed its own write end
        // above.
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            text.append(buffer, static_cast<size_t>(n));
        }
        // The wait follows the reading: a child with more output than the pipe holds would block,
        // and neither side would move on.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        engine::Log::Error("import: the chart check could not start: " + std::string(std::strerror(spawned)));
    }
    ::close(out[0]);
    engine::RemoveFile(chart);
    // With exceptions off, broken or empty text, as after a failed spawn, gives a value that is no
    // object.
    auto report = nlohmann::json::parse(text, nullptr, false);
    if (!report.is_object() || !report.contains("result")) return false;
    if (report["hits"].is_array())
        for (const auto& h : report["hits"])
            if (h.is_number_integer()) hits.push_back(h.get<int>());
    return report["result"] == "finished" && hits.empty();
}
