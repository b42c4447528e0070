/*
 * Runs one song's level as a coroutine on the GameManager, with this object registered as the
 * manager's host. Begin registers the host and asks for the character, then Flow waits for it,
 * loads the scene, builds the road and starts the run. The manager calls back through the
 * LevelHost methods, which answer at once where a screen would open. Flow and those callbacks meet
 * in plain flags such as m_sceneLoaded, polled once a frame.
 */
#include "app/LevelSession.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/data/ActorDataManager.h"
#include "game/data/SongData.h"
#include "game/level/CameraMgr.h"
#include "game/level/GameManager.h"
#include "game/level/GameScene.h"
#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"
#include "game/level/RoadManager.h"

namespace {
constexpr const char* kLevelScene = "PlayScene_1";
constexpr int kWaitFrames = 600;
} // namespace

LevelSession::LevelSession(engine::World& world, Settings settings)
    : m_world(world), m_settings(std::move(settings)) {
    // Stays off for the session's whole life; the destructor turns it on again.
    GameScene::SetFlowEnabled(false);
    if (m_settings.song) {
        m_song = m_settings.song;
        return;
    }
    m_song = std::make_shared<TernGames::SongData>();
    m_song->SongId = 1;
    m_song->SortId = 1;
    m_song->Name = "chart";
    m_song->BPM = m_settings.bpm;
}

LevelSession::~LevelSession() {
    GameScene::SetFlowEnabled(true);
    // The manager holds a raw pointer to this session, so it is cleared before the session goes.
    // TryInstance covers a manager that no longer exists.
    if (GameManager* gm = GameManager::TryInstance()) gm->SetHost(nullptr);
}

void LevelSession::Begin() {
    GameManager* gm = GameManager::Instance();
    gm->SetHost(this);
    gm->InitData();
    PlayerMgr::Instance().LoadPlayer(TernGames::ActorDataManager::Instance().PlayerIdInUse());
    gm->StartRoutine(Flow());
}

engine::Routine LevelSession::Flow() {
    GameManager* gm = GameManager::Instance();
    PlayerMgr& roster = PlayerMgr::Instance();
    // Ends on success, on failure or after 600 frames, about ten seconds at 60 frames a second.
    // The test below asks only for success, so a timeout counts as a failure.
    for (int i = 0; i < kWaitFrames && !roster.LoadPlayerComplete && !roster.LoadPlayerFail; ++i)
        co_await engine::NextFrame();
    if (!roster.LoadPlayerComplete) {
        m_problem = "the character did not load";
        engine::Log::Error("level: " + m_problem);
        m_failed = true;
        co_return;
    }
    // Where the song list leaves the character: at its slot, turned toward the camera.
    roster.SetPlayerPos({0.f, 0.f, 0.f});
    roster.SetPlayerAngle({0.f, 164.f, 0.f});
    roster.PlayerOriPos = {0.f, 0.f, 0.f};
    roster.LoadPlayerPos();

    // Cleared before InitCurrentSongData, since a restart still has both set from the previous
    // run. Only the completion callback in LoadSongData sets m_sceneLoaded again, and the loop
    // below has no frame limit.
    m_sceneLoaded = false;
    m_settled = false;
    gm->InitCurrentSongData(m_song);
    while (!m_sceneLoaded)
        co_await engine::NextFrame();

    if (engine::Scene* scene = m_world.GetScene(kLevelScene)) m_world.SetActiveScene(scene);
    gm->SongNoteAsset = m_settings.chartText;
    RoadManager* road = RoadManager::Instance();
    road->GeneratorByNote();
    if (!road->GenerateComplete()) {
        m_problem = "the road could not be built";
        m_failed = true;
        gm->LoadFailAndBack();
        co_return;
    }
    m_starValues = gm->StarValues;
    m_loadedActions.Invoke();
    gm->StartGame();
    // Unlike the wait for the character, running out of frames here is no failure: the run starts
    // anyway.
    for (int i = 0; i < kWaitFrames; ++i) {
        IPlayer* p = roster.CurrentPlayer();
        if (CameraMgr::Instance().LoadComplete && p && p->EnterGameRotateComplete()) break;
        co_await engine::NextFrame();
    }
    m_prepared = false;
    gm->OpenPrepareWnd([this] { m_prepared = true; });
    gm->PlayerStart();
    m_running = true;
    onRunStarted.Invoke();
}

void LevelSession::LoadSongData() {
    auto op = m_world.LoadSceneAsync(kLevelScene);
    op->OnCompleted([this] { m_sceneLoaded = true; });
}

void LevelSession::UnloadActiveScene() {
    m_world.UnloadSceneAsync(kLevelScene);
}

void LevelSession::OpenPrepareWnd(engine::Action onOpen) {
    onOpen();
}

void LevelSession::UpdateProgress(float value, float passTime) {
    m_progress = value;
    m_playTime = passTime;
}

void LevelSession::OpenReviveWnd() {
    GameManager* gm = GameManager::Instance();
    m_hits.push_back(gm->CurrentRingData() ? gm->CurrentRingData()->Num : 0);
    // With maxRevives at 1 the first hit revives and raises m_revives to 1; at the second, 1 < 1
    // is false and the run is lost.
    if (m_revives < m_settings.maxRevives) {
        ++m_revives;
        gm->StartRoutine(ReviveSoon());
        return;
    }
    m_failed = true;
    gm->EndGame(); // giving up, as the revive screen's close button would
}

// The frame's wait keeps Revive out of the callback that reported the hit. The player is looked up
// after it, as it may have changed meanwhile.
engine::Routine LevelSession::ReviveSoon() {
    co_await engine::NextFrame();
    if (IPlayer* p = PlayerMgr::Instance().CurrentPlayer()) p->Revive();
}

void LevelSession::OpenSettlementWnd() {
    m_running = false;
    m_settled = true;
    onRunEnded.Invoke();
    if (!m_settings.restartOnEnd) return;
    m_failed = false;
    m_revives = 0;
    m_hits.clear();
    // A restart enters at Flow, so the host registration and the character request from Begin are
    // not repeated.
    GameManager::Instance()->StartRoutine(Flow());
}
