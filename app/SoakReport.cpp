/*
 * Takes one snapshot of the process's memory and of what is alive or registered in a world, and
 * writes it as a JSON object. Snapshots taken at the same point between songs can be compared: a
 * count that keeps rising points to something not taken away.
 */
#include "app/SoakReport.h"

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/tween/TweenManager.h"
#include "game/level/GameManager.h"
#include "game/level/GameScene.h"

SoakReport SoakReport::Sample(engine::World& world) {
    SoakReport r;
    const auto memory = engine::Device::ProcessMemoryUse();
    r.residentKB = memory.residentKB;
    r.peakResidentKB = memory.peakResidentKB;
    r.heapKB = memory.heapInUseKB;
    r.objects = world.ObjectCount();
    for (engine::Scene* s : world.LoadedScenes())
        if (s->Name() == GameScene::kLevelScene) ++r.levelScenes;
    r.characters = world.CountWithTag("Player");
    // Without a game manager both counts stay 0.
    if (GameManager* gm = GameManager::TryInstance()) {
        r.stepActions = gm->UpdateActionCount();
        r.fixedStepEntries = gm->FixedStepEntryCount();
    }
    r.busListeners = world.Bus().StoredListenerCount();
    r.routines = world.Routines().Count();
    r.tweens = engine::TweenManager::Of(world).ActiveCount();
    return r;
}

std::string SoakReport::Json(int song) const {
    // The library's default object sorts its keys, so the output is in alphabetical order, not the
    // order below.
    nlohmann::json j;
    j["soak_song"] = song;
    j["rss_kb"] = residentKB;
    j["peak_rss_kb"] = peakResidentKB;
    j["heap_kb"] = heapKB;
    j["objects"] = objects;
    j["level_scenes"] = levelScenes;
    j["characters"] = characters;
    j["step_actions"] = stepActions;
    j["fixed_step_entries"] = fixedStepEntries;
    j["bus_listeners"] = busListeners;
    j["routines"] = routines;
    j["tweens"] = tweens;
    return j.dump();
}
