#include "app/GameApp.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "game/data/TablePreloader.h"
#include "game/level/GameManager.h"
#include "game/resources/SoundAssetManager.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/MainScript.h"
#include "game/ui/GameScreens.h"
#include "game/ui/StartUpWnd.h"
#include "game/ui/UIRoot.h"

namespace {
// Runs the start-up routine; lives in the persistent scene, like the application object.
class StartUpDriver : public engine::Component {};
} // namespace

GameApp::GameApp(engine::World& world) : m_world(world) {}

GameApp::~GameApp() = default;

void GameApp::Begin() {
    TernGameLibs::MainScript::Create(m_world);
    TernGameRes::SoundAssetManager::Instance().Install();
    TernGames::UIRoot::Ensure();
    m_screens = std::make_unique<TernGames::GameScreens>();
    m_screens->Install();
    TernGames::GlobalFunc::OpenWnd<TernGames::StartUpWnd>();
    m_driver = m_world.CreateObject("GameApp");
    m_world.DontDestroyOnLoad(m_driver);
    auto* driver = m_driver->AddComponent<StartUpDriver>();
    driver->StartRoutine(StartUp());
}

engine::Routine GameApp::StartUp() {
    m_tables = std::make_unique<TernGames::TablePreloader>();
    TernGames::TablePreloader* tables = m_tables.get();
    tables->OnLoadingTables.Add([tables](int remaining) {
        const int n = tables->TableNums();
        if (n > 0 && TernGames::StartUpWnd::Exist())
            TernGames::StartUpWnd::Instance()->UpdateSlider(static_cast<float>(n - remaining + 1) /
                                                            static_cast<float>(n));
    });
    co_await tables->LoadAllTables();
    if (TernGames::StartUpWnd::Exist()) TernGames::StartUpWnd::Instance()->UpdateSlider(1.f);
    auto op = m_world.LoadSceneAsync("Game");
    while (!op->IsDone())
        co_await engine::NextFrame();
    m_gameLoaded = true;
}
