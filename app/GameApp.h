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
} // namespace TernGames

// The game's own start: the start-up scene "StartUp" (the application object and the start-up scene object,
// which update content, preload the tables under the start-up screen and load the main scene "Game", whose
// game scene shows the song list or, on the very first start, goes straight into the first song). The
// screens are installed as the level's host for the whole run.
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
    // Seconds since the process started at which the song list first took taps, or negative before that.
    double InteractiveAt() const { return m_interactiveAt; }
    double GameSceneAt() const { return m_gameSceneAt; }
    // Whether the profile was new when Begin ran: such a start goes to the first song, never the list.
    bool FirstStart() const { return m_firstStart; }
    // Seconds since the process started at which the tables were all loaded, and at which the first
    // window other than the start-up and loading screens took taps (with its template name); negative
    // before then.
    double TablesAt() const { return m_tablesAt; }
    double FirstTappableAt() const { return m_firstTappableAt; }
    const std::string& FirstTappableScreen() const { return m_firstTappableScreen; }

private:
    static constexpr int kConsentWaitFrames = 60 * 30;
    engine::Routine AfterStartUp();
    engine::Routine PlayerImports();
    engine::Routine WatchFirstScreens();

    engine::World& m_world;
    std::unique_ptr<TernGames::GameScreens> m_screens;
    engine::GameObject* m_driver = nullptr;
    bool m_gameLoaded = false;
    std::string m_contentUrl;
    double m_interactiveAt = -1;
    double m_gameSceneAt = -1;
    bool m_firstStart = false;
    double m_tablesAt = -1;
    double m_firstTappableAt = -1;
    std::string m_firstTappableScreen;
    bool m_imports = false;
};
