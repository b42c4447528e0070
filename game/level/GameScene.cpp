/*
 * Takes the game from the song list to a level that is ready to play. LoadSongData starts
 * _EnterGame, which waits out the screen fade, asks for audio and chart, then hands over to
 * CheckLoaded. The two loaders report only through member flags and the chart text left in
 * GameManager; CheckLoaded polls those flags frame by frame, then brings in the level scene, road,
 * character and camera in that order. Stopping a routine does not cancel callbacks already handed
 * out, so callbacks and resumed routines compare their own serial with m_load and drop out when it
 * has moved on.
 */
#include "game/level/GameScene.h"

#include "engine/core/World.h"
#include "game/data/DataManager.h"
#include "game/data/SongData.h"
#include "game/data/UIConstDataManger.h"
#include "game/data/ActorDataManager.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerMgr.h"
#include "game/level/RingData.h"
#include "game/level/RoadManager.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/SoundAssetManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/SoundManager.h"

using TernGameLibs::GameLog;
using TernGames::DataManager;

namespace {
// Asks GameManager afresh on each call, so a host installed later is picked up. With none set,
// Host() returns its own default LevelHost, so callers need no null test.
LevelHost& Screens() {
    return GameManager::Instance()->Host();
}
} // namespace

void GameScene::OnStart() {
    if (mInstance && mInstance != this) {
        GameLog::Error("GameScene: a second game scene is ignored");
        return;
    }
    mInstance = this;
    // Tested after registration, so Instance() still finds this scene when the flow is switched
    // off.
    if (!s_flowEnabled) return;
    GameManager::Instance()->InitData();
    ShowSongListWnd();
}

void GameScene::OnDestroy() {
    // A second scene that OnStart ignored must not clear the first one's registration when it
    // goes, hence the comparison.
    if (mInstance == this) mInstance = nullptr;
}

void GameScene::ShowSongListWnd() {
    LevelHost& screens = Screens();
    screens.ShowCommonUi();
    if (DataManager::IsFirstStart()) {
        if (GameCamera* cam = GameCamera::Instance()) cam->SetActve(false);
        GameManager* gm = GameManager::Instance();
        gm->InitCurrentSongData(gm->CurrentSongData());
        return;
    }
    screens.OpenSongListFromScene();
}

void GameScene::LoadSongData() {
    LevelHost& screens = Screens();
    screens.SetSongListInput(false);
    screens.CloseSearchAndShop();
    PlayerMgr& roster = PlayerMgr::Instance();
    // The shown character is kept when it is already the one in use; only a different choice
    // forces it to be made again.
    if (roster.ActorIdInShow != TernGames::ActorDataManager::Instance().PlayerIdInUse()) roster.DestroyPlayer();
    GameManager::Instance()->StopMusic();
    if (!DataManager::IsFirstStart()) screens.OpenLoadingWnd();
    // A newer load makes every callback of the older one stale.
    const uint64_t load = ++m_load;
    if (m_CheckLoadedCor) StopRoutine(m_CheckLoadedCor);
    m_CheckLoadedCor = StartRoutine(_EnterGame(load));
}

engine::Routine GameScene::_EnterGame(uint64_t load) {
    co_await engine::WaitSeconds(TernGames::UIConstDataManger::Instance().UI_Fade_Time());
    // A newer load may have been asked for during the fade; this one must then leave the shared
    // flags alone.
    if (load != m_load) co_return;
    m_currentSongData = GameManager::Instance()->CurrentSongData();
    // Must be reset before the loaders run: LoadNote sets its flags before returning for a DIY
    // song, and a reset after that would lose the result.
    m_loadMp3Complete = m_loadNoteComplete = m_loadMp3Fail = m_loadNoteFail = false;
    m_damaged.clear();
    if (!m_currentSongData) {
        GameLog::Error("GameScene: no current song to load");
        GameManager::Instance()->LoadFailAndBack();
        co_return;
    }
    LoadMp3(load);
    LoadNote(load);
    if (load != m_load) co_return; // a callback already gave up
    // The handle now names CheckLoaded, so stopping m_CheckLoadedCor stops the stage that is
    // really running.
    m_CheckLoadedCor = StartRoutine(CheckLoaded(load));
}

void GameScene::LoadMp3(uint64_t load) {
    m_isLoad = false;
    auto song = m_currentSongData;
    auto& sounds = TernGameRes::SoundAssetManager::Instance();
    if (song->IsDIY()) {
        sounds.PreLoadDIY(
            song->File,
            [this, load] {
                if (load != m_load) return;
                m_isLoad = true;
                m_loadMp3Complete = true;
                GameLog::Error("PreLoadDIY Succeed");
            },
            [this, load] {
                if (load != m_load) return;
                m_isLoad = false;
                GameLog::Error("PreLoadDIY Failed");
            });
        GameLog::Error("m_currentSongData.File:" + song->File);
        return;
    }
    // The callbacks can outlive this component, so they hold a Ref that is tested before use. They
    // also hold the song itself, because m_currentSongData may point to another one by then.
    engine::Ref<GameScene> self(this);
    sounds.Preload(
        {song->File},
        [self, load, song](int index) {
            if (!self || load != self->m_load) return;
            if (index == -1) {
                self->m_loadMp3Fail = true;
                // Separates a file that is there but unusable from one that was not found:
                // m_damaged selects both the log text and the hint shown to the player.
                if (TernGameRes::SoundAssetManager::Instance().IsBroken(song->File))
                    self->m_damaged = "audio \"" + song->File + "\" does not decode";
                return;
            }
            self->m_loadMp3Complete = true;
            song->SetDownLoaded(true);
        },
        [self, load, song](float p) {
            if (!self || load != self->m_load) return;
            if (!DataManager::IsFirstStart()) {
                // From half way on, the download counts as alive and CheckLoaded no longer gives
                // up at 15 seconds. The audio fills at most 0.9 of the bar: p = 0.5 shows 0.45. On
                // a first start neither applies, so the time limit stands.
                if (p >= 0.5f) self->m_isLoad = true;
                Screens().SetLoadingSlider(p * 0.9f);
            }
            // Counts down as the download advances: p = 0.25 stores 0.75, and 0 means finished.
            song->downLoadProgress = 1.f - p;
        });
}

void GameScene::LoadNote(uint64_t load) {
    auto song = m_currentSongData;
    auto& notes = TernGameRes::NoteAssetManager::Instance();
    GameManager* gm = GameManager::Instance();
    if (song->IsDIY()) {
        notes.PreLoadDIY(song->Note, {});
        GameLog::Error("m_currentSongData.Note:" + song->Note);
        gm->SongNoteAsset = notes.Load(song->Note, true);
        m_loadNoteComplete = true;
        if (!gm->SongNoteAsset || gm->SongNoteAsset->empty()) m_loadNoteFail = true;
        return;
    }
    engine::Ref<GameScene> self(this);
    notes.Preload({song->Note}, [self, load, song](int index) {
        if (!self || load != self->m_load) return;
        GameManager* gm = GameManager::Instance();
        self->m_loadNoteComplete = true;
        GameLog::Error("m_currentSongData.Note:" + song->Note);
        gm->SongNoteAsset = index == -1 ? std::nullopt : TernGameRes::NoteAssetManager::Instance().Load(song->Note, false);
        // Without a chart there is no road to build: give up instead of waiting for one.
        if (!gm->SongNoteAsset || gm->SongNoteAsset->empty()) {
            self->m_loadNoteFail = true;
            return;
        }
        // A chart that does not parse is a damaged copy: its source is told, so it is fetched again.
        if (auto parsed = RingData::ParseChart(*gm->SongNoteAsset); !parsed) {
            auto& notes = TernGameRes::NoteAssetManager::Instance();
            notes.ReportBroken(song->Note, "does not parse: " + parsed.Error());
            // The unusable text is dropped so that nothing later takes it for a loaded chart.
            gm->SongNoteAsset.reset();
            self->m_loadNoteFail = true;
            self->m_damaged = "chart \"" + song->Note + "\" does not parse: " + parsed.Error();
        }
    });
}

engine::Routine GameScene::CheckLoaded(uint64_t load) {
    GameManager* gm = GameManager::Instance();
    engine::World& world = GetWorld();
    LevelHost& screens = Screens();
    float t = 0.f;
    // Ends when both parts are in, when either fails, or after 15 seconds unless m_isLoad is set.
    // The back button appears once more than 5 seconds have passed.
    while (!m_loadNoteComplete || !m_loadMp3Complete) {
        if (m_loadMp3Fail || m_loadNoteFail) break;
        t += static_cast<float>(world.Time().deltaTime);
        if (t > kBackButtonAfter && screens.HasLoadingWnd()) screens.SetLoadingBackBtnActive(true);
        if (t >= kGiveUpAfter && !m_isLoad) break;
        co_await engine::NextFrame();
        if (load != m_load) co_return;
    }
    // Completion is tested again because the time limit leaves the loop with no fail flag set.
    if (m_loadMp3Fail || m_loadNoteFail || !m_loadNoteComplete || !m_loadMp3Complete) {
        // Name what was wanted: without it a missing file only shows as the hint.
        if (!m_damaged.empty()) {
            GameLog::Error("GameScene: the song's " + m_damaged + "; it is downloaded again");
        } else {
            if (m_loadMp3Fail) GameLog::Error("GameScene: the song's audio \"{0}\" was not found", m_currentSongData->File);
            if (m_loadNoteFail)
                GameLog::Error("GameScene: the song's chart \"{0}\" is missing or empty", m_currentSongData->Note);
        }
        if (!m_loadMp3Fail && !m_loadNoteFail)
            GameLog::Error("GameScene: gave up waiting for the song's {0}",
                           !m_loadMp3Complete ? "audio \"" + m_currentSongData->File + "\""
                                              : "chart \"" + m_currentSongData->Note + "\"");
        // Cleared before the call back into GameManager, so IsLoading() is already false and
        // nothing reached from there tries to stop this routine while it is still running.
        m_CheckLoadedCor = {};
        if (!m_damaged.empty())
            gm->LoadFailAndBack("song_content_damaged");
        else
            gm->LoadFailAndBack();
        co_return;
    }
    // The audio and the chart are in: there is nothing left to go back from.
    if (screens.HasLoadingWnd()) screens.SetLoadingBackBtnActive(false);

    float v = screens.HasLoadingWnd() ? screens.LoadingSliderValue() : 1.f;
    // Nudges the bar by one step while it is below the limit. The limit is tested before adding,
    // so the last step can pass it: 0.74 with limit 0.75 becomes 0.76. A bar already at 0.9 from
    // the audio stays put until the 0.99 stage.
    auto step = [&](float limit, float by) {
        if (screens.HasLoadingWnd() && v < limit) {
            v += by;
            screens.SetLoadingSlider(v);
        }
    };
    auto op = world.LoadSceneAsync(kLevelScene);
    while (!op->IsDone()) {
        step(0.75f, 0.02f);
        co_await engine::NextFrame();
        if (load != m_load) co_return;
    }
    world.Bus().Send("ChangePlaySong");
    engine::Scene* scene = world.GetScene(kLevelScene);
    if (scene) world.SetActiveScene(scene);
    m_activeScene = scene;
    RoadManager* road = RoadManager::Instance();
    road->GeneratorByNote();
    if (!road->GenerateComplete()) {
        // The road is built in one go: not complete now means it cannot be built.
        GameLog::Error("GameScene: the road could not be built");
        m_CheckLoadedCor = {};
        gm->LoadFailAndBack();
        co_return;
    }
    v = screens.HasLoadingWnd() ? screens.LoadingSliderValue() : v;
    step(0.88f, 0.02f);
    gm->StartGame();
    float t2 = 0.f;
    // Holds for at least half a second of game time after StartGame while the bar creeps up.
    while (t2 < 0.5f) {
        t2 += static_cast<float>(world.Time().deltaTime);
        step(0.99f, 0.04f);
        co_await engine::NextFrame();
        if (load != m_load) co_return;
    }
    // Waits for success, failure or a newer load; the 15-second limit covers only audio and chart.
    while (!PlayerMgr::Instance().LoadPlayerComplete) {
        if (PlayerMgr::Instance().LoadPlayerFail) {
            // No character, no run: back to the list like any other failed load.
            GameLog::Error("GameScene: the character could not be loaded");
            m_CheckLoadedCor = {};
            gm->LoadFailAndBack();
            co_return;
        }
        co_await engine::NextFrame();
        if (load != m_load) co_return;
    }
    while (!CameraMgr::Instance().LoadComplete) {
        co_await engine::NextFrame();
        if (load != m_load) co_return;
    }
    // Listeners run once character and camera are both ready, and before the prepare screen opens.
    LoadedAction.Invoke();
    if (screens.HasLoadingWnd()) screens.SetLoadingSlider(1.f);
    if (!DataManager::IsFirstStart()) screens.HideLoadingWnd();
    m_CheckLoadedCor = {};
    gm->OpenPrepareWnd([] {});
    m_activeScene = scene;
}

void GameScene::StopCheckLoaded() {
    // Abandoning a load: late callbacks of this one are ignored from now on, and a level scene it already
    // loaded goes again so the next load does not stack a second one.
    ++m_load;
    if (m_CheckLoadedCor) StopRoutine(m_CheckLoadedCor);
    m_CheckLoadedCor = {};
    if (GetWorld().GetScene(kLevelScene)) {
        GameManager* gm = GameManager::Instance();
        gm->ClearDataEndGame();
    }
}

void GameScene::UnloadActiveScene() {
    engine::World& world = GetWorld();
    // Also looks the scene up by name, because a load abandoned during LoadSceneAsync has not set
    // m_activeScene yet.
    if (m_activeScene || world.GetScene(kLevelScene)) world.UnloadSceneAsync(kLevelScene);
    // Dropped at once, since the unload finishes later and the pointer would outlive the scene.
    m_activeScene = nullptr;
}
