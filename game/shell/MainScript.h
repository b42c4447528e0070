#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/device/LocalTime.h"

namespace engine {
class World;
}

namespace TernGameLibs {

class HomeScene;

// The application object, alive for the whole process. In the start-up scene it runs the daily reset
// check, follows the start-up scene object (services placed under m_sdkManager, the tables' progress on
// the start-up window, analytics once the tables are in) and opens the start-up window on its first
// frame. While the application is paused (minimised, in the background, without focus) every sound is
// muted; on resume full volume comes back.
class MainScript : public engine::Component {
public:
    // Made once per world, in the persistent scene (hosts without the start-up scene).
    static MainScript* Create(engine::World& world);

    engine::ObjectRef m_sdkManager;
    bool usePauseOverride = false;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Initialize();
    // year × 1000 + day of the year.
    static int DayKey(const engine::LocalTime& date);
    // Runs the daily reset when today differs from the stored day; true when it ran.
    bool DailyResetCheck(const engine::LocalTime& today);

    void OnLoadedOneSDK(engine::GameObject* sdk);
    void OnLoadingTables(int count);
    void OnFinishLoadTables();
    // The tables' loaded fraction shown for `count` outstanding of `tableNums`: (tableNums - count + 1) /
    // tableNums, in floating point; 0 with no tables.
    static float TableProgress(int tableNums, int count);

    void OnApplicationPause(bool paused);
    // For a full-screen advert: mutes while it is shown.
    void PauseOverride(bool pause);
    void OnPauseCallback(bool paused);
    bool IsPaused() const { return _isPaused; }
    bool IsInit() const { return mIsInit; }
    HomeScene* GetHomeScene() const { return m_homeScene.Get(); }

private:
    bool mIsInit = false;
    engine::Ref<HomeScene> m_homeScene;
    bool _isPaused = false;
};

} // namespace TernGameLibs
