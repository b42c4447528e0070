#include "game/shell/MainScript.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/World.h"

namespace TernGameLibs {

MainScript* MainScript::Create(engine::World& world) {
    if (auto* existing = world.FindObjectOfType<MainScript>(true)) return existing;
    engine::GameObject* go = world.CreateObject("MainScript");
    world.DontDestroyOnLoad(go);
    return go->AddComponent<MainScript>();
}

void MainScript::Awake() {
    GetWorld().onApplicationPause.Add(engine::Delegate<void(bool)>::Bind(this, &MainScript::OnApplicationPause));
}

void MainScript::OnDestroy() {
    GetWorld().onApplicationPause.Remove(engine::Delegate<void(bool)>::Bind(this, &MainScript::OnApplicationPause));
}

void MainScript::OnApplicationPause(bool paused) {
    engine::AudioDevice::Current().SetListenerVolume(paused ? 0.f : 1.f);
}

} // namespace TernGameLibs
