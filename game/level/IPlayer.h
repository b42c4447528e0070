#pragma once
#include <memory>
#include <string>

#include "engine/core/DelegateList.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "game/level/RingData.h"

#include "engine/anim/Animator.h"
class HitEffect;

// The runner: moves the character forward with the song, advances the run's play time, jumps and glides
// as the chart check orders, leans with the drag, and reacts to what its trigger volume touches.
class IPlayer : public engine::Component {
public:
    // Template fields.
    engine::ComponentRef<engine::Animator> m_animator;
    std::string m_hitEffectTemplate = "Effect/HitEffect";
    engine::ObjectRef m_leanPlaneTs;
    engine::ObjectRef m_playerModelTs;
    float m_fly_v0 = 0;

    void Fields(engine::FieldVisitor& v) override;

    float ForwardSpeed() const { return m_forwardSpeed; }
    bool CanMove() const { return m_canMove; }
    void SetCanMove(bool value);
    bool EnterGameRotateComplete() const { return m_enterGameRotateComplete; }
    bool IsJumping() const { return m_isJumping; }
    bool IsInvincible() const { return m_invincible; }
    engine::DelegateList<>& UpdateAction() { return m_updateAction; }
    engine::Transform* LeanPlaneTs() const {
        return m_leanPlaneTs ? &m_leanPlaneTs->GetTransform() : nullptr;
    }
    engine::Transform* ModelTs() const;
    HitEffect* GetHitEffect() const { return m_hitEffect.Get(); }

    void InitInGame();
    void StartGame();
    void EndGame();
    void OnUpdate();
    void OnPause();
    void OnContinue();
    void RotateByDrag(float delta);
    void CheckExtendRingData(const std::shared_ptr<RingData>& nextRingData);
    void CheckNonExtendRingData(const std::shared_ptr<RingData>& currentRingData);
    void CheckEndTimeRingData(const std::shared_ptr<RingData>& currentRingData);
    void Revive();

    // Animation controller calls of the commands.
    void Idle();
    void JumpAir();
    void JumpLand();
    void JumpStart();
    void Run();
    void LandRun();
    void ReadyRun();
    void Die();

    // Level entry: turns toward the road, one step at a time.
    void EnterGameScene();
    void Rotate();
    void SetHitEffectPos();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void MoveForward();
    void ResetModelAngle();
    void CheckRingDataHeight(const std::shared_ptr<RingData>& current, const std::shared_ptr<RingData>& next);
    void CheckMoveVerticalTimeComplete();
    void CorrectVerticalPos();
    void CheckRingDataTimeOffset(const std::shared_ptr<RingData>& current);
    void Jump(float flyTotalTime, const std::shared_ptr<RingData>& current,
              const std::shared_ptr<RingData>& next);
    void FlyUp();
    void StepOnSoundRoad(engine::GameObject* other);
    void StepOnObstacle(engine::GameObject* other);
    void StepOnObstacleSide();
    void StepOnBox(engine::GameObject* other);
    void StepOnFlag(engine::GameObject* other);
    engine::Routine DelayRevive();
    void SetAnimTrigger(const char* name);
    float Dt() const;

    float m_forwardSpeed = 0;
    // The run along the road since the runner was last put somewhere else: where it started and how far
    // it has gone, and the z it was given last.
    double m_runOriginZ = 0;
    double m_runDistance = 0;
    float m_runZ = 0;
    bool m_runTracked = false;
    float m_flyTotalTiming = 0;
    float m_flyTotalTime = 0;
    float m_halfNeedTime = 0;
    float m_flySpeed = 3;
    float m_DownForce = 0.0565f;
    float m_flyDownTime = 0;
    float m_flyGravity = 0;
    bool m_animLanded = false;
    engine::Ref<HitEffect> m_hitEffect;
    // Where the model and the hit ring sit on the runner without a drawn lead.
    glm::vec3 m_modelRest{0.f};
    glm::vec3 m_hitEffectRest{0.f};
    bool m_invincible = false;
    bool m_canMove = false;
    float m_verticalSpeed = 0;
    float m_moveVerticalTotalTime = 0;
    float m_moveVerticalTiming = 0;
    float m_endPosY = 0;
    float m_lastEndPosY = 0;
    engine::DelegateList<> m_updateAction;
    bool m_isJumping = false;
    float m_lastRotateDelta = 0;
    bool m_enterGameRotateComplete = false;
    std::shared_ptr<RingData> m_currRingDataWhileEndJump;
    std::shared_ptr<RingData> m_lastStepOnRingData;
};

// Character models: each template carries one; they add nothing.
class Player_1 : public IPlayer {};
class Player_2 : public IPlayer {};
