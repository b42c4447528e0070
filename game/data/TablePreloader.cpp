/*
 * Reads the list of table names, requests a preload of each, then waits frame by frame until all
 * have answered or the timeout passes. The answers arrive through callbacks that share one state
 * object with the waiting routine, which reads its outstanding count. The completion event fires
 * in either case, so listeners cannot take it as proof that the tables loaded.
 */
#include "game/data/TablePreloader.h"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/WorldState.h"
#include "engine/files/Resources.h"
#include "game/shell/GameLog.h"

namespace TernGames {
namespace {

// Answers before returning, and only tells whether the file exists; no text is read here.
void PreloadBuiltIn(const std::string& name, std::function<void(int)> onLoad) {
    onLoad(engine::Resources::FindFile("Tables/" + name) ? 0 : -1);
}

TablePreloader::Preload& preload() {
    // An installed preload reaches into the world that installed it, so it goes with it.
    static engine::WorldLocal<TablePreloader::Preload> p{TablePreloader::Preload(PreloadBuiltIn)};
    return *p;
}

double RealSeconds() {
    if (engine::World* world = engine::World::Current()) return world->Time().realtimeSinceStartup;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void TablePreloader::SetPreload(Preload p) {
    preload() = p ? std::move(p) : Preload(PreloadBuiltIn);
}

std::vector<std::string> TablePreloader::ReadTableList() {
    std::vector<std::string> names;
    const std::optional<std::string> text = engine::Resources::LoadText("LocalData/Tables.json");
    if (!text) {
        engine::Log::Error("LocalData/Tables.json is missing: no tables to preload");
        return names;
    }
    // With exceptions turned off, malformed JSON yields a discarded value, which is not an array
    // and so takes the error branch below.
    const nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
    if (!list.is_array()) {
        engine::Log::Error("LocalData/Tables.json is not a list of table names");
        return names;
    }
    for (const auto& entry : list) {
        if (entry.is_string())
            names.push_back(entry.get<std::string>());
        else
            engine::Log::Error("LocalData/Tables.json: skipping an entry that is not a name: " +
                               entry.dump());
    }
    return names;
}

engine::Routine TablePreloader::LoadAllTables() {
    std::shared_ptr<State> state = m_state;
    state->names = ReadTableList();
    state->tableNums = static_cast<int>(state->names.size());
    // The counters must be ready before the first request, as an answer may come inside the call.
    // With three built-in tables the count falls 3, 2, 1, 0 during the loop below and the wait is
    // skipped.
    state->outstanding = state->tableNums;
    state->answered.assign(state->names.size(), false);
    state->finished = false;

    for (size_t i = 0; i < state->names.size(); ++i) {
        preload()(state->names[i], [state, i](int index) {
            // Drops repeated answers, which would otherwise lower the count twice, and those
            // arriving after the wait ended. A failed table still counts as answered.
            if (state->finished || state->answered[i]) return;
            state->answered[i] = true;
            --state->outstanding;
            if (index >= 0)
                TernGameLibs::GameLog::Debug("Preload Config Files Count " +
                                             std::to_string(state->outstanding));
            else
                engine::Log::Error("Preload Config Files failed: " + state->names[i]);
        });
    }

    // The clock starts once all requests are issued, so time spent inside those calls is not
    // charged to the timeout.
    const double start = RealSeconds();
    while (state->outstanding > 0) {
        if (RealSeconds() - start > Timeout) {
            for (size_t i = 0; i < state->names.size(); ++i)
                if (!state->answered[i])
                    engine::Log::Error("Preload Config Files gave up waiting for " + state->names[i]);
            break;
        }
        OnLoadingTables.Invoke(state->outstanding);
        co_await engine::NextFrame();
    }
    // Set before the event so that an answer arriving from here on changes nothing.
    state->finished = true;
    OnLoadedAllTables.Invoke();
}

} // namespace TernGames
