/*
 * Connects the application object to the world and to the start-up scene. Awake runs the daily
 * check and subscribes to the HomeScene events, whose handlers pass progress, new service objects
 * and the end of table loading on to StartUpServices or the world. Sound is muted through the
 * listener volume, either by the application's pause event or by PauseOverride, which remembers
 * its state in _isPaused.
 */
#include "game/shell/MainScript.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "game/shell/GameLog.h"
#include "game/shell/HomeScene.h"
#include "game/shell/StartUpServices.h"

namespace TernGameLibs {

MainScript* MainScript::Create(engine::World& world) {
    // Reuses an existing object, so calling this again does not add a second one with its own
    // pause subscription.
    if (auto* existing = world.FindObjectOfType<MainScript>(true)) return existing;
    engine::GameObject* go = world.CreateObject("MainScript");
    world.DontDestroyOnLoad(go);
    return go->AddComponent<MainScript>();
}

void MainScript::Fields(engine::FieldVisitor& v) {
    v("m_sdkManager", m_sdkManager);
    v("usePauseOverride", usePauseOverride);
}

void MainScript::Awake() {
    GetWorld().DontDestroyOnLoad(GetGameObject());
    GetWorld().onApplicationPause.Add(engine::Delegate<void(bool)>::Bind(this, &MainScript::OnApplicationPause));
    Initialize();
    engine::GameObject* home = GetWorld().Find("HomeScene");
    // Stays empty when the world has no "HomeScene" object; Start and OnLoadingTables both allow
    // for that.
    m_homeScene.Reset(home ? home->GetComponent<HomeScene>() : nullptr);
    if (HomeScene* scene = m_homeScene.Get()) {
        scene->LoadedOneSDK.Add(engine::Delegate<void(engine::GameObject*)>::Bind(this, &MainScript::OnLoadedOneSDK));
        scene->OnLoadedAllTables.Add(engine::Action::Bind(this, &MainScript::OnFinishLoadTables));
        scene->OnLoadingTables.Add(engine::Delegate<void(int)>::Bind(this, &MainScript::OnLoadingTables));
    }
}

void MainScript::Start() {
    // Only the start-up scene has a start-up window; hosts that make this object alone go straight on.
    if (!m_homeScene) return;
    StartUpServices::Current().OpenStartUpWnd();
    GameLog::SetDebugLevel(EDebugLevel::Error);
}

void MainScript::OnDestroy() {
    // Binds the same object and method as Awake did, so that the entry matches and the world does
    // not call a destroyed component.
    GetWorld().onApplicationPause.Remove(engine::Delegate<void(bool)>::Bind(this, &MainScript::OnApplicationPause));
}

void MainScript::Initialize() {
    if (mIsInit) return;
    mIsInit = true;
    DailyResetCheck(engine::Device::LocalNow());
}

int MainScript::DayKey(const engine::LocalTime& date) {
    // A year has at most 366 days, so the factor 1000 keeps keys apart: 1 February 2024 gives
    // 2024032.
    return date.year * 1000 + date.DayOfYear();
}

bool MainScript::DailyResetCheck(const engine::LocalTime& today) {
    StartUpServices& services = StartUpServices::Current();
    const int key = DayKey(today);
    // Tests for a different day, not a later one: a clock set back to yesterday also runs the
    // reset.
    if (services.GameDayofYear() == key) return false;
    services.DailyReset();
    services.SetGameDayofYear(key);
    return true;
}

void MainScript::OnLoadedOneSDK(engine::GameObject* sdk) {
    if (!sdk) return;
    if (engine::GameObject* parent = m_sdkManager.Get())
        sdk->GetTransform().SetParent(&parent->GetTransform());
    else
        GetWorld().DontDestroyOnLoad(sdk); // survives the start-up scene all the same
}

float MainScript::TableProgress(int tableNums, int count) {
    if (tableNums <= 0) return 0.f;
    // The casts avoid integer division. With 10 tables, 10 outstanding shows 0.1 and 1 outstanding
    // shows 1.0.
    return static_cast<float>(tableNums - count + 1) / static_cast<float>(tableNums);
}

void MainScript::OnLoadingTables(int count) {
    // Without a home scene the table count is 0, which TableProgress turns into 0.
    const HomeScene* scene = m_homeScene.Get();
    StartUpServices::Current().UpdateStartUpProgress(TableProgress(scene ? scene->TableNums() : 0, count));
}

void MainScript::OnFinishLoadTables() {
    StartUpServices::Current().UpdateStartUpProgress(1.f);
    StartUpServices::Current().StartAnalytics();
}

void MainScript::OnApplicationPause(bool paused) {
    engine::AudioDevice::Current().SetListenerVolume(paused ? 0.f : 1.f);
}

void MainScript::PauseOverride(bool pause) {
    GameLog::Debug(pause ? "(Pause Override) Pause game while ad is shown."
                         : "(Pause Override) Resume game after ad is closed.");
    // A repeated call with the same state leaves the volume alone.
    if (pause == _isPaused) return;
    engine::AudioDevice::Current().SetListenerVolume(pause ? 0.f : 1.f);
    _isPaused = pause;
}

void MainScript::OnPauseCallback(bool paused) {
    if (!usePauseOverride || paused == _isPaused) return;
    GameLog::Debug(paused ? "App was paused." : "App was resumed.");
    PauseOverride(paused);
}

} // namespace TernGameLibs
