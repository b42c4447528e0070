#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/DelegateList.h"
#include "engine/core/Ref.h"
#include "game/level/LevelHost.h"
#include "game/level/RingData.h"
#include "game/shell/SceneSingleton.h"

namespace TernGames {
class SongData;
}

// One entry of the fixed-step list: a jump-gravity computation in progress.
struct FixedStepEntry {
    engine::DelegateList<> Event;
    int32_t Index = 0;
    bool CanStepUpdate = true;
    engine::Ref<engine::Transform> Ts;
};

// The level's hub: tunables, the current song, one run's state, and the step actions run on every
// physics step (the level's main loop).
class GameManager : public TernGameLibs::SceneSingleton<GameManager> {
public:
    static constexpr float MinLength = 0.125f;
    static constexpr int32_t RoadCenterLine = 256;
    static constexpr int32_t RoadCenterY = 10;
    static constexpr float Deg2Rad = 0.017453292f;

    // Tunables from "LocalData/GameData".
    float MinSpace = 2.f;
    float horizontalSpace = 0.1f;
    float MinVerticalDis = 1.f;
    float JumpUpAngle = 30.f;
    float StepDownDis = 0.3f;
    float OffsetXRatio = 2.f;
    float StepUpDelayTime = 0.5f;
    float ChangeColorRatio = 0.6f;
    float RunSpeed = 1.f;
    float BpmRatio = 1.f;
    int32_t MusicNoteSpace = 12;
    nlohmann::json GameDataJsonData;

    // Run state.
    bool IsInGame = false;
    int32_t StarCount = 0;
    float EndNoteTime = 0;
    std::vector<float> StarValues;
    int32_t CoinAddThisGame = 0;
    std::shared_ptr<TernGames::SongData> LastSongData;
    float CurrentBpm = 0;
    std::optional<std::string> SongNoteAsset;
    // Summed every step for the whole song: a float would drift from the music by a millisecond a minute.
    double PassTime = 0;
    // How far ahead of the runner's judged place (along its forward) the runner and the camera are drawn:
    // the player's visual offset as road distance, eased in while the runner moves (MusicClockSync).
    double DrawnLead = 0;
    ::RingDataArray RingDataArray;

    void InitData();
    // Six comma-separated numbers for MinSpace, horizontalSpace, MinVerticalDis, JumpUpAngle, StepDownDis and
    // OffsetXRatio; anything short of six finite numbers changes nothing. False when refused.
    bool ChangeData(const std::string& dataStr);
    // The six numbers ChangeData would take, or none with the reason in `why`.
    static std::optional<std::array<float, 6>> ParseChangeData(const std::string& dataStr, std::string& why);

    std::shared_ptr<TernGames::SongData> CurrentSongData();
    void SetCurrentSongData(const std::shared_ptr<TernGames::SongData>& song);
    void InitCurrentSongData(const std::shared_ptr<TernGames::SongData>& songData);
    // Back to the song list after a failed load; the hint says why.
    void LoadFailAndBack(const std::string& hintKey = "request_failed_please_try_later");
    bool IsLoadAndEnterGame() const { return m_isLoadAndEnterGame; }

    void StartGame();
    void ClearDataStartGame();
    void OpenPrepareWnd(engine::Action onOpen);
    void OpenIngameWnd();
    void PlayerStart();
    void SetInputDragHandler();

    void AddUpdateAction(engine::Action action) { m_updateAction.Add(std::move(action)); }
    void RemoveUpdateAction(const engine::Action& action) { m_updateAction.Remove(action); }
    size_t UpdateActionCount() const { return m_updateAction.Count(); }
    bool HasUpdateAction(const engine::Action& action) const { return m_updateAction.Contains(action); }

    void CheckRingData();
    void ComputeAfterNonExtendHeight(float flySpeed, float posTime,
                                     const std::shared_ptr<RingData>& ringData);
    float GetGravity(float distanceZ, float height);
    float GetFlyMG() const { return 0.23f; }
    void AddStarValue(float value);
    void StepOnObstacle();
    void PlayMusic();
    void StopMusic();
    void EndGame();
    void EndGameReturnSongList();
    void ClearDataEndGame();

    // World units per second: eight per beat.
    float ForwardSpeed();
    const std::shared_ptr<RingData>& CurrentRingData() const { return m_currentRingData; }
    // Index of the next record to be reached, and of the next to be approached.
    int32_t RingDataIndex() const { return m_ringDataIndex; }
    int32_t RingDataNextIndex() const { return m_ringDataNextIndex; }
    size_t FixedStepEntryCount() const { return m_stepActionList.size(); }

    // Where the level's outward calls go (screens, scene flow, rewards). Not owned.
    void SetHost(LevelHost* host) { m_host = host; }
    LevelHost& Host() { return m_host ? *m_host : m_nullHost; }

    // The engine's approximate float comparison.
    static bool Approximately(float a, float b);

    void Init() override;
    void FixedUpdate() override;

private:
    engine::Routine StartGameRoutine();
    engine::Routine WaitEndGame();

    std::shared_ptr<TernGames::SongData> m_currentSongData;
    engine::DelegateList<> m_updateAction;
    int32_t m_ringDataIndex = 0;
    int32_t m_ringDataNextIndex = 0;
    std::shared_ptr<RingData> m_currentRingData;
    std::vector<std::shared_ptr<FixedStepEntry>> m_stepActionList;
    bool m_isLoadAndEnterGame = false;
    LevelHost* m_host = nullptr;
    LevelHost m_nullHost;
};
