#pragma once
#include <memory>
#include <string>

#include "engine/core/Routine.h"

namespace engine {
class World;
class GameObject;
} // namespace engine
namespace TernGames {
class GameScreens;
class TablePreloader;
} // namespace TernGames

// The game's own start: the start-up screen while every table of "LocalData/Tables.json" loads, then the
// main scene "Game", whose game scene shows the song list (or goes straight into the first song on the
// very first start). The screens are installed as the level's host for the whole run.
class GameApp {
public:
    explicit GameApp(engine::World& world);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // The start-up first updates content from this server ("{0}" where the path goes); unset, the game
    // runs on its built-in content alone.
    void SetContentUrl(std::string url) { m_contentUrl = std::move(url); }
    // Player imports from the music folder and from files dropped on the window; the chart check runs
    // this program as a child, so only the game binary itself turns them on. Call before Begin.
    void EnablePlayerImports(bool on) { m_imports = on; }
    void Begin();
    bool GameSceneLoaded() const { return m_gameLoaded; }

private:
    static constexpr int kConsentWaitFrames = 60 * 30;
    engine::Routine StartUp();
    engine::Routine PlayerImports();

    engine::World& m_world;
    std::unique_ptr<TernGames::GameScreens> m_screens;
    std::unique_ptr<TernGames::TablePreloader> m_tables;
    engine::GameObject* m_driver = nullptr;
    bool m_gameLoaded = false;
    std::string m_contentUrl;
    bool m_updated = false;
    bool m_imports = false;
};
