#pragma once
#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/level/PlayerHandle.h"
#include "game/shell/SceneSingleton.h"
#include "game/shell/Singleton.h"

namespace TernGames {
class ActorData;
}
class IPlayer;

// The ground marker under the character: follows it along the road and sideways, not up and down.
// The follow camera tracks it.
class PlayerPos : public engine::Component {
public:
    void InitPosition();
    void OnStep();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnChangePlayer(const std::any&) {}
};

// Hides its objects while a run plays.
class UnShowInPlayScene : public engine::Component {
public:
    std::vector<engine::ObjectRef> m_unShowGos;
    void Fields(engine::FieldVisitor& v) override { v("m_unShowGos", m_unShowGos); }
    void Start() override;
    void OnDestroy() override;

private:
    void OnStart(const std::any&);
    void OnEnd(const std::any&);
};

// Owns the one playable character: loads it from its template, places it for the screens, and makes the
// ground marker the camera follows.
class PlayerMgr : public TernGameLibs::Singleton<PlayerMgr> {
public:
    bool LoadPlayerComplete = false;
    // The latest load cannot give a character (no record, no template, or a template without a runner):
    // whoever waits for LoadPlayerComplete gives up instead.
    bool LoadPlayerFail = false;
    std::shared_ptr<TernGames::ActorData> CurrentActorData;
    int32_t ActorIdInShow = 0;
    ::PlayerHandle PlayerHandle;
    glm::vec3 PlayerOriPos{0.f};
    glm::vec3 CurrentPositionInUIWnd{0.f};

    IPlayer* CurrentPlayer() const { return m_currentPlayer.Get(); }
    ::PlayerPos* PlayerPos() const { return m_playerPos.Get(); }

    void LoadPlayer(int32_t playerId);
    void DestroyPlayer();
    void LoadPlayerPos();
    void SetPlayerPos(const glm::vec3& pos);
    void SetPlayerAngle(const glm::vec3& eulerAngle);

private:
    engine::Routine LoadPlayerAsync(std::string path, int32_t playerId, uint64_t request);
    void TakePlayer(engine::GameObject* go);
    void FailLoad(const std::string& why);

    engine::Ref<IPlayer> m_currentPlayer;
    engine::Ref<::PlayerPos> m_playerPos;
    std::map<int32_t, std::string> m_templateCache; // character id -> template path already loaded
    uint64_t m_request = 0; // the latest load wins; older ones that arrive late are dropped
};
