#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/DelegateList.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/shell/BaseScene.h"

namespace engine {
class Scene;
}
namespace TernGames {
class SongData;
class UIResourceBar;
} // namespace TernGames

// The main scene's flow: shows the song list (or, on the very first start, goes straight into the first
// song), and loads a chosen song: audio and chart through the asset managers while the loading screen
// shows progress, the level scene on top, the road, the run's preparation, then the prepare screen.
class GameScene : public TernGameLibs::BaseScene {
public:
    static constexpr const char* kLevelScene = "PlayScene_1";
    static constexpr float kBackButtonAfter = 5.f; // seconds waiting for audio and chart
    static constexpr float kGiveUpAfter = 15.f;

    static GameScene* Instance() { return mInstance; }
    // The developer entry plays one chart without the menus: with the flow off, the main scene's game
    // scene stays idle.
    static void SetFlowEnabled(bool enabled) { s_flowEnabled = enabled; }

    // Invoked once each time a level scene is ready (the runner and the follow camera add to it).
    engine::DelegateList<> LoadedAction;

    void ShowSongListWnd();
    void LoadSongData();
    void StopCheckLoaded();
    void UnloadActiveScene();

    bool IsLoading() const { return static_cast<bool>(m_CheckLoadedCor); }

    // The coin bar over every screen; made by the screens when the list is first shown.
    // Null once the bar is gone (the screens that own it were torn down).
    TernGames::UIResourceBar* ResourceBar() const { return mResourceBar.Get(); }
    void SetResourceBar(engine::Ref<TernGames::UIResourceBar> bar) { mResourceBar = std::move(bar); }

    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine _EnterGame(uint64_t load);
    engine::Routine CheckLoaded(uint64_t load);
    void LoadMp3(uint64_t load);
    void LoadNote(uint64_t load);

    static inline GameScene* mInstance = nullptr;
    static inline bool s_flowEnabled = true;
    std::shared_ptr<TernGames::SongData> m_currentSongData;
    bool m_loadMp3Complete = false;
    bool m_loadNoteComplete = false;
    bool m_loadMp3Fail = false;
    bool m_loadNoteFail = false; // the chart is missing or empty
    std::string m_damaged;       // what of the song's content turned out damaged (it is downloaded again)
    engine::Scene* m_activeScene = nullptr;
    engine::Ref<TernGames::UIResourceBar> mResourceBar;
    engine::RoutineHandle m_CheckLoadedCor;
    bool m_isLoad = false;
    uint64_t m_load = 0; // serial of the latest load; late callbacks of older ones are ignored
};
