/*
 * Plays a chart headless in a world of its own and reports, record by record, whether the runner
 * landed and how far off centre. SimulateChart first checks tempo, chart text and asset files,
 * then builds the level and runs it to a frame limit. Two callbacks share its locals: one marks
 * the run as started, the other hands the runner's position to the landing watch on each fixed
 * step. RunSimulate wraps this for the terminal, and prints its table from the same JSON report
 * that the JSON mode prints raw.
 */
#include "app/Simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/LevelSession.h"
#include "app/ScriptedSteering.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/files/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "game/boot/GameBoot.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/InputManager.h"
#include "game/level/NormalRoad.h"
#include "game/level/PlayerMgr.h"
#include "game/level/RingData.h"
#include "game/shell/GameLog.h"

namespace {

// The order of the tests decides the kind: a record without a tile is "none" whatever its other
// fields say, and a held record with Extend 1 is "held", not "stretch".
const char* KindOf(const RingData& r, bool hasTile) {
    if (!hasTile) return "none";
    if (r.IsHeld()) return "held";
    if (r.Extend == 1) return "stretch";
    return "tap";
}

struct RecordLog {
    int num = 0;
    int startMs = 0;
    std::string kind;
    bool landed = false;
    // Stays empty until a landing is seen, and then becomes a number in the report instead of
    // null.
    std::optional<float> xError;
};

// Tiles are looked at only while the runner is this close (world units along the road): a landing needs
// the runner on the tile, and a revive puts it back no further than its current tile.
constexpr float kAhead = 32.f;
constexpr float kBehind = 64.f;

// Watches the tiles near the runner for landings. Each tile joins once, in the order of its near end
// along the road, and leaves when landed or left behind, so a step costs the tiles around the runner,
// not the whole chart.
class LandingWatch {
public:
    // Makes one log per record, in chart order, but a watched tile only where the road has a
    // collider; other records stay in the report as not landed. It appends, so it must run only
    // once per watch, which the caller ensures through Begun.
    void Begin(const RingDataArray& records) {
        for (const auto& r : records) {
            RecordLog log;
            log.num = r->Num;
            log.startMs = r->StartTime;
            log.kind = KindOf(*r, static_cast<bool>(r->NormalRoad));
            m_logs.push_back(log);
            NormalRoad* road = r->NormalRoad.Get();
            engine::BoxCollider* c = road ? road->m_collider.Get() : nullptr;
            if (!c) continue;
            const engine::Bounds b = c->WorldBounds();
            // The tile keeps its log's index, not a pointer: m_logs may still reallocate while it
            // grows, and the sort below parts tile order from log order.
            m_tiles.push_back({m_logs.size() - 1, road, b.min.z, b.max.z});
        }
        // Step moves m_next forward only, which finds every tile only if near ends ascend. The
        // stable sort keeps chart order between tiles with equal near ends.
        std::stable_sort(m_tiles.begin(), m_tiles.end(),
                         [](const Tile& a, const Tile& b) { return a.nearZ < b.nearZ; });
        m_begun = true;
    }
    bool Begun() const { return m_begun; }

    // With the runner at z 100, tiles whose near end is at 132 or less join, and those whose far
    // end is below 36 are dropped.
    void Step(float runnerX, float runnerZ) {
        while (m_next < m_tiles.size() && m_tiles[m_next].nearZ <= runnerZ + kAhead)
            m_near.push_back(m_next++);
        // Walking backwards makes the removal below work: the entry moved into slot i comes from
        // the end, so it has already been looked at in this step.
        for (size_t i = m_near.size(); i-- > 0;) {
            const Tile& t = m_tiles[m_near[i]];
            RecordLog& log = m_logs[t.log];
            NormalRoad* road = t.road.Get();
            auto* c = road ? road->m_collider.Get() : nullptr;
            bool done = !road || t.farZ < runnerZ - kBehind;
            // A disabled collider is what counts as a landing. This is tested even when the tile
            // is already far enough behind to be dropped, so such a landing is still recorded.
            if (c && !c->IsEnabled()) {
                log.landed = true;
                // Signed: a runner at x 1.25 on a tile at x 1.0 gives 0.25, and one on the side of
                // smaller x gives a negative error.
                log.xError = runnerX - road->GetTransform().GetPosition().x;
                done = true;
            }
            if (done) {
                // Overwrites the entry with the last one and shrinks the list, which avoids
                // shifting the rest; the order within m_near doesn't matter.
                m_near[i] = m_near.back();
                m_near.pop_back();
            }
        }
    }

    const std::vector<RecordLog>& Logs() const { return m_logs; }

private:
    struct Tile {
        size_t log;
        engine::Ref<NormalRoad> road;
        float nearZ, farZ;
    };
    std::vector<RecordLog> m_logs;
    std::vector<Tile> m_tiles; // by near end
    size_t m_next = 0;          // first tile not yet near
    std::vector<size_t> m_near; // tiles near the runner, not yet landed
    bool m_begun = false;
};

std::string Roots() {
    std::string text;
    for (const auto& root : engine::Paths::ResourceRoots())
        text += (text.empty() ? "" : ", ") + root.string();
    return text.empty() ? "no assets folder near the program and TEMPOTRAIL_ASSETS unset" : text;
}

// End times count as well as start times, since a record may end after the last one starts. An
// empty chart gives 0.
int LatestTimeMs(const RingDataArray& records) {
    int latest = 0;
    for (const auto& r : records)
        latest = std::max({latest, r->StartTime, r->EndTime});
    return latest;
}

// An empty answer means the chart is playable. A text that parses but holds fewer than two records
// is refused too, with the general message unless the parser reported a failure of its own.
std::string ProblemOf(const TernGames::TableResult<RingDataArray>& parsed) {
    if (parsed && parsed.Value().size() >= 2) return {};
    return parsed.Status() == TernGames::TableStatus::Failed
               ? parsed.Error()
               : "no notes (a chart needs its two header lines and at least one note)";
}

std::string HitList(const std::vector<int>& hits) {
    std::string text;
    for (int h : hits)
        text += (text.empty() ? "" : ", ") + std::to_string(h);
    return text;
}

// Why a run that was set up did not finish: what it hit, or where it stood when the frames ran out.
std::string WhyNotFinished(const LevelSession& session, int maxFrames) {
    // Hits take precedence, so the frame limit is mentioned only for a run that hit nothing.
    if (!session.Hits().empty()) return "obstacle hits at records " + HitList(session.Hits());
    const GameManager* gm = GameManager::TryInstance();
    const auto current = gm ? gm->CurrentRingData() : nullptr;
    char text[160];
    std::snprintf(text, sizeof text, "the run did not reach its end within %d frames (%.3f s of play, at record %d)",
                  maxFrames, static_cast<double>(session.PlayTime()), current ? current->Num : 0);
    return text;
}

} // namespace

// Works in two passes: the first only asks whether any level file can be found, the second finds,
// reads and parses each needed file and stops at the first problem. Only the second looks at the
// files of the whole game.
std::optional<std::string> RunFilesProblem(bool wholeGame) {
    // Without a single one of the level's files the assets folder itself is not where it was looked for.
    static const char* const kLevel[] = {"LocalData/GameData",     "Scenes/PlayScene_1", "InMap/SoundRoad",
                                         "InMap/ObstacleRoad",     "InMap/ObstacleOverSide", "InMap/Box",
                                         "InMap/Flag"};
    static const char* const kGame[] = {"LocalData/Config", "LocalData/Tables", "Scenes/Game"};
    bool any = false;
    for (const char* path : kLevel)
        any = any || engine::Resources::FindFile(path);
    if (!any) return "assets not found (looked in: " + Roots() + ")";
    std::vector<const char*> needed(std::begin(kLevel), std::end(kLevel));
    if (wholeGame) needed.insert(needed.end(), std::begin(kGame), std::end(kGame));
    for (const char* path : needed) {
        const auto file = engine::Resources::FindFile(path);
        // The path's prefix picks the word: "InMap/Flag" is reported as a template,
        // "LocalData/GameData" as a data file.
        const std::string kind = std::string(path).rfind("InMap/", 0) == 0 ? "template " : "data file ";
        if (!file) return kind + path + ".json is missing (looked in: " + Roots() + ")";
        const auto text = engine::ReadFile(*file);
        if (!text) return kind + file->string() + " cannot be read";
        // With exceptions turned off, bad text gives a discarded value instead of a throw. A bare
        // number or string is valid JSON, so the type is tested as well.
        const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
        if (parsed.is_discarded() || (!parsed.is_object() && !parsed.is_array()))
            return kind + file->string() + " does not parse as a JSON object";
    }
    return std::nullopt;
}

std::string ChartProblem(const std::string& chartText) {
    return ProblemOf(RingData::ParseChart(chartText));
}

// The result starts with status 2, so each early return below only has to fill in the problem;
// status becomes 0 or 1 once a report exists.
SimulateResult SimulateChart(const std::string& chartText, const SimulateOptions& options) {
    SimulateResult result;
    if (auto why = RingData::CheckTempo(options.bpm)) {
        result.problem = "--bpm: " + *why;
        return result;
    }
    auto parsed = RingData::ParseChart(chartText);
    if (!parsed || parsed.Value().size() < 2) {
        result.problem = ProblemOf(parsed);
        return result;
    }
    if (auto why = RunFilesProblem(false)) {
        result.problem = *why;
        return result;
    }
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Error);

    // The objects below are given this world, so it is declared first and destroyed last.
    engine::World world;
    GameBoot boot(world, {});
    LevelSession::Settings settings;
    settings.chartText = chartText;
    settings.bpm = options.bpm;
    settings.maxRevives = 1;
    LevelSession session(world, settings);
    ScriptedSteering steering(world);
    TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);

    // Landings, read after every step's contacts.
    LandingWatch watch;
    int steps = 0;
    bool running = false;
    // Added before session.Begin so that the start can't be missed. Steering stays inactive until
    // then, and for the whole run when options.steer is off.
    session.onRunStarted.Add([&] {
        running = true;
        steering.SetActive(options.steer);
    });
    // Captures locals by reference, so the world must not be stepped after this function returns.
    // Steps are counted from the start of the run until the session finishes, even those where the
    // manager or the player is absent.
    world.onFixedStep.Add([&] {
        if (!running || session.Finished()) return;
        ++steps;
        GameManager* gm = GameManager::TryInstance();
        IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
        if (!gm || !player) return;
        // Put off until a running step has both manager and player, as it reads the manager's
        // records and their colliders. If no such step comes, the report's record list is empty.
        if (!watch.Begun()) watch.Begin(gm->RingDataArray);
        const glm::vec3 p = player->GetTransform().GetPosition();
        watch.Step(p.x, p.z);
    });

    session.Begin();
    // The latest note time (at most two hours, as charts are bounded) and a run-out; a stuck run stops
    // here rather than never.
    const int maxFrames = static_cast<int>((static_cast<float>(LatestTimeMs(parsed.Value())) / 1000.f + 60.f) / 0.02f);
    // A failed session goes on while it is still running; only failed and stopped together end the
    // loop. For a latest note time of 30000 ms the limit is (30 + 60) / 0.02, about 4500 frames.
    world.RunUntil([&] { return session.Finished() || (session.Failed() && !session.Running()); }, maxFrames);

    // Applies only when the run never started. Once it has started, the outcome is reported as
    // finished or failed.
    if (!running && !session.Problem().empty()) {
        result.problem = "the level could not be set up: " + session.Problem();
        return result;
    }
    const bool finished = session.Finished() && !session.Failed();
    int coins = GameManager::TryInstance() ? GameManager::TryInstance()->CoinAddThisGame : 0;
    // A threshold counts only when progress is above it; progress exactly equal to it does not
    // pass.
    int starsPassed = 0;
    for (float v : session.StarValues())
        if (session.Progress() > v) ++starsPassed;

    nlohmann::json out;
    out["result"] = finished ? "finished" : "failed";
    out["hits"] = session.Hits();
    out["revives"] = session.Revives();
    out["coins"] = coins;
    out["stars_passed"] = starsPassed;
    // Rounded to thousandths, so 12.3456 s is reported as 12.346.
    out["play_time_s"] = std::round(session.PlayTime() * 1000.f) / 1000.f;
    out["steps"] = steps;
    nlohmann::json records = nlohmann::json::array();
    for (const RecordLog& log : watch.Logs()) {
        nlohmann::json r;
        r["num"] = log.num;
        r["start_ms"] = log.startMs;
        r["kind"] = log.kind;
        r["landed"] = log.landed;
        r["x_error"] = log.xError ? nlohmann::json(std::round(*log.xError * 1000.f) / 1000.f) : nlohmann::json();
        records.push_back(r);
    }
    out["records"] = records;
    result.reportJson = out.dump();
    result.starThresholds = static_cast<int>(session.StarValues().size());
    result.status = finished ? 0 : 1;
    if (!finished) result.problem = WhyNotFinished(session, maxFrames);
    return result;
}

int RunSimulate(const SimulateOptions& options) {
    auto text = engine::ReadFile(options.chartPath);
    if (!text) {
        std::fprintf(stderr, "simulate: cannot read chart %s\n", options.chartPath.c_str());
        return 2;
    }
    // The game's own log stays off the terminal: what is wrong is said in one line below.
    if (!options.verbose) engine::Log::SetStderr(false);
    SimulateResult r = SimulateChart(*text, options);
    engine::Log::SetStderr(true);
    // Status 2 comes without a report, so this return must stay ahead of the parse below, which
    // would throw on empty text.
    if (r.status == 2) {
        std::fprintf(stderr, "simulate: %s: %s\n", options.chartPath.c_str(), r.problem.c_str());
        return 2;
    }
    // Standard output gets the report alone, so a program can read it; a failed run shows in its
    // "result" field and in the exit status.
    if (options.json) {
        std::printf("%s\n", r.reportJson.c_str());
        return r.status;
    }
    const nlohmann::json out = nlohmann::json::parse(r.reportJson);
    std::printf("%5s %9s %-8s %-7s %s\n", "num", "start_ms", "kind", "landed", "x_error");
    for (auto& rec : out["records"])
        std::printf("%5d %9d %-8s %-7s %s\n", rec["num"].get<int>(), rec["start_ms"].get<int>(),
                    rec["kind"].get<std::string>().c_str(), rec["landed"].get<bool>() ? "yes" : "no",
                    rec["x_error"].is_null() ? "-" : std::to_string(rec["x_error"].get<float>()).c_str());
    const bool finished = r.status == 0;
    std::printf("\nresult: %s%s\n", finished ? "finished" : "failed",
                finished ? "" : (" (" + r.problem + ")").c_str());
    std::printf("revives used: %d\ncoins from boxes: %d\nstar thresholds passed: %d of %d\n",
                out["revives"].get<int>(), out["coins"].get<int>(), out["stars_passed"].get<int>(),
                r.starThresholds);
    std::printf("play time: %.3f s\nsteps: %d\n", out["play_time_s"].get<float>(), out["steps"].get<int>());
    return r.status;
}
