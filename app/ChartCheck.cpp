#include "app/ChartCheck.h"

#include "app/GameBoot.h"
#include "app/LevelSession.h"
#include "app/ScriptedSteering.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/level/CameraMgr.h"
#include "game/level/InputManager.h"
#include "game/level/PlayerMgr.h"
#include "game/level/RingData.h"
#include "game/shell/GameLog.h"

bool CheckChartPlayable(const std::string& chartText, float bpm, std::vector<int>& hits) {
    hits.clear();
    auto parsed = RingData::ParseChart(chartText);
    if (!parsed || parsed.Value().size() < 2 || !(bpm > 0)) return false;
    const float lastSeconds = parsed.Value().back()->StartTime / 1000.f;
    // The check plays in its own world and profile; whatever store was current comes back afterwards.
    engine::PreferenceStore* outer = &engine::Prefs();
    const int level = TernGameLibs::GameLog::DebugLevel;
    TernGameLibs::GameLog::SetDebugLevel(TernGameLibs::EDebugLevel::Exception);
    PlayerMgr::DestroyInstance();
    CameraMgr::DestroyInstance();
    bool finished = false;
    {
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
    engine::SetPrefs(outer);
    return finished && hits.empty();
}
