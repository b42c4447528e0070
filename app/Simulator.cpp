#include "app/Simulator.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/GameBoot.h"
#include "app/LevelSession.h"
#include "app/ScriptedSteering.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/files/Files.h"
#include "engine/physics/BoxCollider.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/InputManager.h"
#include "game/level/NormalRoad.h"
#include "game/level/PlayerMgr.h"
#include "game/level/RingData.h"
#include "game/shell/GameLog.h"

namespace {

const char* KindOf(const RingData& r, bool hasTile) {
    if (!hasTile) return "none";
    if (r.EndTime > 0) return "held";
    if (r.Extend == 1) return "stretch";
    return "tap";
}

struct RecordLog {
    int num = 0;
    int startMs = 0;
    std::string kind;
    bool landed = false;
    std::optional<float> xError;
};

} // namespace

int RunSimulate(const SimulateOptions& options) {
    auto text = engine::ReadFile(options.chartPath);
    if (!text) {
        std::fprintf(stderr, "simulate: cannot read chart %s\n", options.chartPath.c_str());
        return 2;
    }
    if (!(options.bpm > 0) || !std::isfinite(options.bpm)) {
        std::fprintf(stderr, "simulate: --bpm must be a positive number\n");
        return 2;
    }
    auto parsed = RingData::ParseChart(*text);
    if (!parsed || parsed.Value().size() < 2) {
        std::string why = parsed.Status() == TernGames::TableStatus::Failed
                              ? parsed.Error()
                              : "no notes (a chart needs its two header lines and at least one note)";
        std::fprintf(stderr, "simulate: %s: %s\n", options.chartPath.c_str(), why.c_str());
        return 2;
    }
    if (!options.verbose) engine::Log::SetStderr(false);
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Error);

    int exitCode = 0;
    {
        engine::World world;
        GameBoot boot(world, {});
        LevelSession::Settings settings;
        settings.chartText = *text;
        settings.bpm = options.bpm;
        settings.maxRevives = 1;
        LevelSession session(world, settings);
        ScriptedSteering steering(world);
        TernGameLibs::InputManager::SetControllerKind(TernGameLibs::InputManager::ControllerKind::Touch);

        // Landing of each tile, read after every step's contacts.
        std::map<int, RecordLog> logs;
        int steps = 0;
        bool running = false;
        session.onRunStarted.Add([&] {
            running = true;
            steering.SetActive(options.steer);
        });
        world.onFixedStep.Add([&] {
            if (!running || session.Finished()) return;
            ++steps;
            GameManager* gm = GameManager::TryInstance();
            IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
            if (!gm || !player) return;
            float px = player->GetTransform().GetPosition().x;
            for (const auto& r : gm->RingDataArray) {
                RecordLog& log = logs[r->Num];
                if (log.num == 0) {
                    log.num = r->Num;
                    log.startMs = r->StartTime;
                    log.kind = KindOf(*r, static_cast<bool>(r->NormalRoad));
                }
                NormalRoad* road = r->NormalRoad.Get();
                if (!road || log.landed) continue;
                auto* c = road->m_collider.Get();
                if (c && !c->IsEnabled()) {
                    log.landed = true;
                    log.xError = px - road->GetTransform().GetPosition().x;
                }
            }
        });

        session.Begin();
        // Longest song we expect plus its run-out; a stuck run stops here rather than never.
        const int maxFrames = static_cast<int>((parsed.Value().back()->StartTime / 1000.f + 60.f) / 0.02f);
        world.RunUntil([&] { return session.Finished() || (session.Failed() && !session.Running()); },
                       maxFrames);

        bool finished = session.Finished() && !session.Failed();
        int coins = GameManager::TryInstance() ? GameManager::TryInstance()->CoinAddThisGame : 0;
        int starsPassed = 0;
        for (float v : session.StarValues())
            if (session.Progress() > v) ++starsPassed;

        nlohmann::json out;
        out["result"] = finished ? "finished" : "failed";
        out["hits"] = session.Hits();
        out["revives"] = session.Revives();
        out["coins"] = coins;
        out["stars_passed"] = starsPassed;
        out["play_time_s"] = std::round(session.PlayTime() * 1000.f) / 1000.f;
        out["steps"] = steps;
        nlohmann::json records = nlohmann::json::array();
        for (auto& [num, log] : logs) {
            nlohmann::json r;
            r["num"] = log.num;
            r["start_ms"] = log.startMs;
            r["kind"] = log.kind;
            r["landed"] = log.landed;
            r["x_error"] =
                log.xError ? nlohmann::json(std::round(*log.xError * 1000.f) / 1000.f) : nlohmann::json();
            records.push_back(r);
        }
        out["records"] = records;
        if (options.json) {
            std::printf("%s\n", out.dump().c_str());
        } else {
            std::printf("%5s %9s %-8s %-7s %s\n", "num", "start_ms", "kind", "landed", "x_error");
            for (auto& r : records)
                std::printf("%5d %9d %-8s %-7s %s\n", r["num"].get<int>(), r["start_ms"].get<int>(),
                            r["kind"].get<std::string>().c_str(), r["landed"].get<bool>() ? "yes" : "no",
                            r["x_error"].is_null() ? "-" : std::to_string(r["x_error"].get<float>()).c_str());
            std::string hits;
            for (int h : session.Hits())
                hits += (hits.empty() ? "" : ", ") + std::to_string(h);
            std::printf("\nresult: %s%s\n", finished ? "finished" : "failed",
                        finished ? "" : (" (obstacle hits at records " + hits + ")").c_str());
            std::printf("revives used: %d\ncoins from boxes: %d\nstar thresholds passed: %d of %zu\n",
                        session.Revives(), coins, starsPassed, session.StarValues().size());
            std::printf("play time: %.3f s\nsteps: %d\n", session.PlayTime(), steps);
        }
        if (!finished) exitCode = 1;
    }
    engine::Log::SetStderr(true);
    return exitCode;
}
