/*
 * Moves the runner along the road, carries it through jumps and height changes, and answers what
 * it touches. GameManager's step list runs Rotate for the entry turn and OnUpdate for the run.
 * OnUpdate calls MoveForward, which first invokes m_updateAction, where Jump puts FlyUp and
 * CheckRingDataHeight puts the climb on a held note. Both finish in CorrectVerticalPos, which
 * snaps to the planned height m_endPosY. InitInGame has to store the forward speed before any of
 * this, as jumps and climbs are worked out from it.
 */
#include "game/level/IPlayer.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "game/level/AnimationName.h"
#include "game/level/Box.h"
#include "game/level/ExplodEffect.h"
#include "game/level/GameManager.h"
#include "game/level/HitEffect.h"
#include "game/level/InputManager.h"
#include "game/level/NormalRoad.h"
#include "game/level/ObjTagType.h"
#include "game/level/ObstacleRoad.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/GameLog.h"

namespace {
GameManager* GM() {
    return GameManager::Instance();
}
// Sums of fixed steps carry float error; a time reached to within this counts as reached.
constexpr float kStepEpsilon = 1e-4f;
} // namespace

void IPlayer::Fields(engine::FieldVisitor& v) {
    v("m_animator", m_animator);
    v("m_hitEffectTemplate", m_hitEffectTemplate);
    v("m_leanPlaneTs", m_leanPlaneTs);
    v("m_playerModelTs", m_playerModelTs);
    v("m_fly_v0", m_fly_v0);
}

engine::Transform* IPlayer::ModelTs() const {
    return m_playerModelTs ? &m_playerModelTs->GetTransform() : nullptr;
}

// The physics step, not the frame time: the movement is run from GameManager's fixed-step list,
// and its times are sums of this value.
float IPlayer::Dt() const {
    return static_cast<float>(GetWorld().Time().fixedDeltaTime);
}

void IPlayer::Awake() {
    // The character outlives the level scene, so it can be used again by the next load.
    GetWorld().DontDestroyOnLoad(GetGameObject());
    if (engine::Transform* model = ModelTs()) m_modelRest = model->GetLocalPosition();
    if (engine::Animator* a = m_animator.Get())
        if (GameManager* gm = GM()) a->SetFloat(AnimationName::RunSpeed, gm->RunSpeed);
}

void IPlayer::Start() {
    GameManager* gm = GM();
    if (gm) gm->Host().AddLoadedAction(engine::Action::Bind(this, &IPlayer::EnterGameScene));
}

void IPlayer::OnDestroy() {
    // Whatever this character registered goes with it.
    if (GameManager* gm = GameManager::TryInstance()) {
        gm->RemoveUpdateAction(engine::Action::Bind(this, &IPlayer::Rotate));
        gm->RemoveUpdateAction(engine::Action::Bind(this, &IPlayer::OnUpdate));
    }
    m_updateAction.Clear();
}

void IPlayer::EnterGameScene() {
    if (GameManager* gm = GM()) gm->AddUpdateAction(engine::Action::Bind(this, &IPlayer::Rotate));
}

// Turns 5 degrees a step until the quaternion's y, the sine of half the angle, reaches zero. A
// runner that starts at 180 degrees needs about 36 steps; one that starts at or below zero
// finishes at once.
void IPlayer::Rotate() {
    engine::Transform& t = GetTransform();
    t.Rotate({0, 1, 0}, -5.f);
    if (t.GetLocalRotation().y <= 0.f) {
        if (GameManager* gm = GM()) gm->RemoveUpdateAction(engine::Action::Bind(this, &IPlayer::Rotate));
        // Set exactly, because MoveForward compares with this very value to choose its drift-free
        // sum; a tiny leftover angle would keep it on the other branch.
        t.SetLocalRotation(glm::quat(1, 0, 0, 0));
        PlayerMgr::Instance().PlayerHandle.ReadyRunCmd.Excute();
        m_enterGameRotateComplete = true;
        SetHitEffectPos();
    }
}

void IPlayer::SetHitEffectPos() {
    // Made once per character; a later entry turn keeps the existing effect.
    if (m_hitEffect) return;
    engine::GameObject* go = GetWorld().Instantiate(m_hitEffectTemplate, &GetTransform());
    if (!go) return;
    glm::vec3 at = m_leanPlaneTs ? m_leanPlaneTs->GetTransform().GetPosition() : GetTransform().GetPosition();
    go->GetTransform().SetPosition(at);
    go->GetTransform().SetRotation(engine::Transform::AngleAxis(180.f, {0, 1, 0}) *
                                   GetTransform().GetRotation());
    m_hitEffect.Reset(go->GetComponent<HitEffect>());
    // Taken after the effect is placed and turned, as LateUpdate adds the lead to this local
    // position.
    m_hitEffectRest = go->GetTransform().GetLocalPosition();
}

void IPlayer::LateUpdate() {
    // What is drawn of the runner leads its trigger volume by the visual offset; contacts stay where they
    // are.
    GameManager* gm = GM();
    const glm::vec3 lead(0.f, 0.f, gm ? static_cast<float>(gm->DrawnLead) : 0.f);
    // Set from the rest position instead of added to the present one, so the lead does not pile up
    // from frame to frame.
    if (engine::Transform* model = ModelTs()) model->SetLocalPosition(m_modelRest + lead);
    if (HitEffect* hit = m_hitEffect.Get()) hit->GetTransform().SetLocalPosition(m_hitEffectRest + lead);
}

void IPlayer::InitInGame() {
    // Read once per call: MoveForward, Jump and CheckRingDataHeight use the stored speed, so a
    // song with another speed needs this call before its run.
    if (GameManager* gm = GM()) m_forwardSpeed = gm->ForwardSpeed();
    m_lastEndPosY = GetTransform().GetPosition().y;
}

void IPlayer::StartGame() {
    if (engine::Animator* a = m_animator.Get())
        if (GameManager* gm = GM()) a->SetFloat(AnimationName::RunSpeed, gm->RunSpeed);
    m_lastEndPosY = GetTransform().GetPosition().y;
    SetCanMove(true);
    PlayerMgr::Instance().PlayerHandle.RunCmd.Excute();
}

// Switches movement, input and music together, so the run and the song stop and resume at the same
// point.
void IPlayer::SetCanMove(bool value) {
    m_canMove = value;
    GameManager* gm = GM();
    auto* input = TernGameLibs::InputManager::TryInstance();
    if (value) {
        if (input) input->isInputEnable = true;
        if (gm) gm->PlayMusic();
    } else {
        if (input) input->isInputEnable = false;
        // Past the last record there is nothing left to play, so the music is left to run on when
        // the runner stops there.
        if (gm && gm->CurrentRingData() && gm->CurrentRingData()->NextRingData.lock()) gm->StopMusic();
    }
}

void IPlayer::EndGame() {
    m_invincible = false;
    m_isJumping = false;
    m_endPosY = 0;
    m_lastEndPosY = 0;
    // Drops a jump or climb still in progress, which would otherwise go on in the next run towards
    // the old height.
    m_updateAction.Clear();
    if (engine::Transform* model = ModelTs()) model->SetLocalRotation(glm::quat(1, 0, 0, 0));
    m_enterGameRotateComplete = false;
}

void IPlayer::OnUpdate() {
    // Jumps and climbs are stepped from MoveForward, so a stop in mid-air freezes them too and
    // they continue from the same point.
    if (!m_canMove) return;
    MoveForward();
    ResetModelAngle();
}

void IPlayer::MoveForward() {
    const float dt = Dt();
    // Must come before the position is read: it changes the height, and p.y is written back below.
    // Read earlier, the old height would undo this step's rise or fall.
    m_updateAction.Invoke();
    engine::Transform& t = GetTransform();
    if (t.GetLocalRotation() == glm::quat(1, 0, 0, 0)) {
        // The distance run is summed in double and the position set from it: a float position summed step by
        // step drifts off the tiles, placed from the note times, by a tile's length within ten minutes.
        // Anyone else moving the runner along the road (a new run, a revive) starts a new sum.
        const glm::vec3 p = t.GetLocalPosition();
        // An exact comparison works here because m_runZ is the very value written in the last
        // step; any difference means that something else moved the runner.
        if (!m_runTracked || p.z != m_runZ) {
            m_runOriginZ = p.z;
            m_runDistance = 0;
        }
        m_runDistance += static_cast<double>(m_forwardSpeed) * static_cast<double>(dt);
        m_runZ = static_cast<float>(m_runOriginZ + m_runDistance);
        m_runTracked = true;
        t.SetLocalPosition({p.x, p.y, m_runZ});
    } else {
        m_runTracked = false;
        t.Translate({0.f, 0.f, m_forwardSpeed * dt});
    }
    GameManager* gm = GM();
    if (!gm) return;
    // Advances only while the runner moves, so a pause does not count as song time.
    gm->PassTime += dt;
    // Without an end time the progress is 0 instead of a division by zero; 30 of 120 seconds gives
    // 0.25.
    gm->Host().UpdateProgress(gm->EndNoteTime > 0 ? gm->PassTime / gm->EndNoteTime : 0.f, gm->PassTime);
}

// Turns a leaning model back by 2.2 degrees a step and snaps it upright once y is within 0.05,
// about 5.7 degrees. From 20 degrees, seven steps leave 4.6 and the eighth snaps. The band is
// wider than one step, so the model cannot swing to and fro around zero.
void IPlayer::ResetModelAngle() {
    engine::Transform* model = ModelTs();
    if (!model) return;
    float y = model->GetLocalRotation().y;
    if (y > 0.05f)
        model->Rotate({0, 1, 0}, -2.2f);
    else if (y < -0.05f)
        model->Rotate({0, 1, 0}, 2.2f);
    else
        model->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

void IPlayer::OnPause() {
    if (engine::Animator* a = m_animator.Get()) a->SetFloat(AnimationName::RunSpeed, 0.f);
    SetCanMove(false);
}

void IPlayer::OnContinue() {
    SetCanMove(true);
    if (engine::Animator* a = m_animator.Get())
        if (GameManager* gm = GM()) a->SetFloat(AnimationName::RunSpeed, gm->RunSpeed);
}

void IPlayer::RotateByDrag(float delta) {
    m_lastRotateDelta = delta;
    engine::Transform* model = ModelTs();
    if (!model || !m_isJumping) return;
    float y = model->GetLocalRotation().y;
    // The limit of 0.33 is about 38.5 degrees and is tested before turning, so one large drag can
    // pass it; further drags then do nothing until ResetModelAngle has brought the model back
    // inside. A delta of 0.01 turns it by 5.2 degrees.
    if (y >= -0.33f && y <= 0.33f) model->Rotate({0, 1, 0}, delta * 520.f);
}

void IPlayer::CheckExtendRingData(const std::shared_ptr<RingData>& nextRingData) {
    if (HitEffect* h = m_hitEffect.Get()) h->SetCircleActive(false);
    if (nextRingData) CheckRingDataHeight(nextRingData->lastRingData.lock(), nextRingData);
}

// Starts a climb or drop from a held record to one at another height, spread over the time the
// runner needs for MinSpace. With MinSpace 2 and a speed of 16 that is 0.125 s, so a rise of 1
// unit moves at 8 units per second. A speed of zero is refused, as it is the divisor.
void IPlayer::CheckRingDataHeight(const std::shared_ptr<RingData>& current,
                                  const std::shared_ptr<RingData>& next) {
    if (!current || !next || current->Extend == 0 || current->Height == next->Height) return;
    GameManager* gm = GM();
    if (!gm || m_forwardSpeed <= 0) return;
    m_moveVerticalTiming = 0;
    m_moveVerticalTotalTime = gm->MinSpace / m_forwardSpeed;
    const float rise = gm->MinVerticalDis * static_cast<float>(next->Height - current->Height);
    m_verticalSpeed = rise / m_moveVerticalTotalTime;
    engine::Action step = engine::Action::Bind(this, &IPlayer::CheckMoveVerticalTimeComplete);
    // Removed before it is added, so a second call restarts the movement instead of stepping it
    // twice; this relies on a newly bound action matching the earlier one.
    m_updateAction.Remove(step);
    m_updateAction.Add(step);
    // Measured from the last corrected height, not the present position, so small step errors are
    // not carried along.
    m_endPosY = m_lastEndPosY + rise;
}

void IPlayer::CheckMoveVerticalTimeComplete() {
    const float dt = Dt();
    m_moveVerticalTiming += dt;
    GetTransform().Translate({0.f, m_verticalSpeed * dt, 0.f});
    if (m_moveVerticalTotalTime <= m_moveVerticalTiming + kStepEpsilon) {
        m_verticalSpeed = 0;
        m_updateAction.Remove(engine::Action::Bind(this, &IPlayer::CheckMoveVerticalTimeComplete));
        CorrectVerticalPos();
    }
}

// Replaces the summed height by the planned one and makes it the base for the next climb.
void IPlayer::CorrectVerticalPos() {
    glm::vec3 p = GetTransform().GetPosition();
    GetTransform().SetPosition({p.x, m_endPosY, p.z});
    m_lastEndPosY = m_endPosY;
}

void IPlayer::CheckNonExtendRingData(const std::shared_ptr<RingData>& currentRingData) {
    if (HitEffect* h = m_hitEffect.Get()) h->SetCircleActive(true);
    if (currentRingData && currentRingData->NextRingData.lock()) CheckRingDataTimeOffset(currentRingData);
}

// The caller must have checked that a next record exists; it is used here without a test.
void IPlayer::CheckRingDataTimeOffset(const std::shared_ptr<RingData>& current) {
    auto next = current->NextRingData.lock();
    // The chart times are in milliseconds: from 1000 to 1400 the flight lasts 0.4 s.
    m_flyTotalTime = static_cast<float>(next->StartTime - current->StartTime) * 0.001f;
    Jump(m_flyTotalTime, current, next);
}

void IPlayer::CheckEndTimeRingData(const std::shared_ptr<RingData>& currentRingData) {
    auto next = currentRingData ? currentRingData->NextRingData.lock() : nullptr;
    if (!next) return;
    // A held record is left at its end, so the flight counts from EndTime, not from StartTime.
    m_flyTotalTime = static_cast<float>(next->StartTime - currentRingData->EndTime) * 0.001f;
    if (HitEffect* h = m_hitEffect.Get()) h->SetCircleActive(true);
    Jump(m_flyTotalTime, currentRingData, next);
}

void IPlayer::Jump(float flyTotalTime, const std::shared_ptr<RingData>& current,
                   const std::shared_ptr<RingData>& next) {
    GameManager* gm = GM();
    // The chart can order the next jump in the very step the last one lands (the step sums carry float
    // error): land it first, or its height error would carry into every later jump.
    if (m_isJumping) {
        m_isJumping = false;
        CorrectVerticalPos();
    }
    m_animLanded = false;
    m_isJumping = true;
    PlayerMgr::Instance().PlayerHandle.JumpStartCmd.Excute();
    m_flyTotalTiming = 0;
    m_flyTotalTime = flyTotalTime;
    m_halfNeedTime = flyTotalTime * 0.5f;
    // The rise starts along the jump angle: at speed 16 and 30 degrees that is about 9.24 units
    // per second upwards.
    m_flySpeed = m_forwardSpeed * std::tan((gm ? gm->JumpUpAngle : 0.f) * GameManager::Deg2Rad);
    m_flyDownTime = 0;
    m_flyGravity = current->FlyGravity;
    m_DownForce = gm ? gm->GetFlyMG() : 0.23f;
    // Uses the runner's actual height, so the landing above has to be corrected first.
    m_endPosY = (gm ? gm->MinVerticalDis : 0.f) * static_cast<float>(next->Height - current->Height) +
                GetTransform().GetPosition().y;
    engine::Action step = engine::Action::Bind(this, &IPlayer::FlyUp);
    m_updateAction.Remove(step);
    m_updateAction.Add(step);
    m_currRingDataWhileEndJump = next;
}

// One step of the jump: it rises for the first half of the flight time and falls for the second.
// The arc need not end exactly at the tile's height, as the last step snaps to it.
void IPlayer::FlyUp() {
    const float dt = Dt();
    m_flyTotalTiming += dt;
    if (m_halfNeedTime > m_flyTotalTiming) {
        GetTransform().Translate({0.f, m_flySpeed * dt, 0.f});
        // Taken off once per step without regard to its length, so another physics step would
        // change the arc: 9.24 becomes 9.01, then 8.78, and stops at zero.
        m_flySpeed -= m_DownForce;
        if (m_flySpeed < 0) m_flySpeed = 0;
    } else {
        m_flyDownTime += dt;
        GetTransform().Translate({0.f, -(m_fly_v0 + m_flyDownTime * m_flyGravity) * dt, 0.f});
    }
    // The landing animation starts 0.13 s early, at 0.27 s of a 0.4 s flight. As the end is in the
    // else branch, the flight always ends in a later step than the one that starts the animation.
    if (m_flyTotalTime <= m_flyTotalTiming + 0.13f && !m_animLanded) {
        PlayerMgr::Instance().PlayerHandle.JumpLandCmd.Excute();
        m_animLanded = true;
    } else if (m_flyTotalTiming + kStepEpsilon >= m_flyTotalTime) {
        m_isJumping = false;
        CorrectVerticalPos();
        m_updateAction.Remove(engine::Action::Bind(this, &IPlayer::FlyUp));
        const auto& r = m_currRingDataWhileEndJump;
        // Back to running only where there is time for it: on a held record, on the last one, or
        // on one longer than 200 ms. On shorter ones the landing pose stays until the next jump.
        if (r && (r->Extend == 1 || !r->NextRingData.lock() ||
                  (r->Extend == 0 && r->EndTime - r->StartTime > 200)))
            PlayerMgr::Instance().PlayerHandle.RunCmd.Excute();
    }
}

void IPlayer::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* go = other.GetGameObject();
    if (!go) return;
    if (go->CompareTag(ObjTagType::SoundRoad))
        StepOnSoundRoad(go);
    else if (go->CompareTag(ObjTagType::ObstacleRoad))
        StepOnObstacle(go);
    else if (go->CompareTag(ObjTagType::ObstacleSide))
        StepOnObstacleSide();
    else if (go->CompareTag(ObjTagType::Box))
        StepOnBox(go);
    else if (go->CompareTag(ObjTagType::Flag))
        StepOnFlag(go);
}

void IPlayer::StepOnSoundRoad(engine::GameObject* other) {
    NormalRoad* road = other->GetComponent<NormalRoad>();
    if (!road) return;
    // Reaching the tile settles its record, so the strips on both sides are disarmed and touching
    // one afterwards no longer counts.
    if (road->RingData) {
        if (ObstacleRoad* l = road->RingData->ObstacleRoadLeft.Get()) l->CanTriggerFailGame = false;
        if (ObstacleRoad* r = road->RingData->ObstacleRoadRight.Get()) r->CanTriggerFailGame = false;
    }
    road->OnStepOn();
    // Tiles numbered 1 or lower give no burst. The colour goes in before the burst is played.
    if (road->RoadNumber > 1)
        if (HitEffect* h = m_hitEffect.Get()) {
            h->ChangeColor(road->Color());
            h->PlayEffect();
        }
}

void IPlayer::StepOnObstacle(engine::GameObject* other) {
    ObstacleRoad* strip = other->GetComponent<ObstacleRoad>();
    if (!strip || !strip->CanTriggerFailGame || m_invincible || !strip->RingData) return;
    auto next = strip->RingData->NextRingData.lock();
    if (!next || !next->NextRingData.lock()) return; // the strips of the last two records never fail a run
    if (GameManager* gm = GM()) gm->StepOnObstacle();
}

// Unlike a strip, the side piece is not asked for a record; the manager's current one decides,
// with the same exemption near the end of the song.
void IPlayer::StepOnObstacleSide() {
    GameManager* gm = GM();
    if (!gm || !gm->CurrentRingData()) return;
    auto next = gm->CurrentRingData()->NextRingData.lock();
    if (next && next->NextRingData.lock()) gm->StepOnObstacle();
}

void IPlayer::StepOnBox(engine::GameObject* other) {
    if (::Box* box = other->GetComponent<::Box>()) box->StepOn();
}

void IPlayer::StepOnFlag(engine::GameObject* other) {
    engine::GameObject* cloth = other->FindChild("flag/qizhi");
    if (!cloth) return; // already burst: nothing left to explode
    if (ExplodEffect* e = cloth->GetComponent<ExplodEffect>()) e->Explod();
}

void IPlayer::Revive() {
    GameManager* gm = GM();
    if (gm && gm->CurrentRingData())
        if (NormalRoad* road = gm->CurrentRingData()->NormalRoad.Get()) {
            glm::vec3 p = GetTransform().GetLocalPosition();
            // Only x changes, back over the current tile. Height and distance stay, so the runner
            // keeps its place in the song.
            GetTransform().SetLocalPosition({road->GetTransform().GetPosition().x, p.y, p.z});
        }
    if (engine::Transform* model = ModelTs()) model->SetLocalRotation(glm::quat(1, 0, 0, 0));
    StartRoutine(DelayRevive());
    m_invincible = true;
}

// The run animation starts after 0.3 s, movement, input and music at 0.5 s, and strips count again
// at 1.5 s, which leaves one second of protected running.
engine::Routine IPlayer::DelayRevive() {
    co_await engine::WaitSeconds(0.3);
    PlayerMgr::Instance().PlayerHandle.RunCmd.Excute();
    co_await engine::WaitSeconds(0.2);
    SetCanMove(true);
    co_await engine::WaitSeconds(1.0);
    m_invincible = false;
}

void IPlayer::SetAnimTrigger(const char* name) {
    if (engine::Animator* a = m_animator.Get()) a->SetTrigger(name);
}

void IPlayer::Idle() {
    SetAnimTrigger(AnimationName::Idle);
}
void IPlayer::JumpAir() {
    SetAnimTrigger(AnimationName::JumpAir);
}
void IPlayer::JumpLand() {
    SetAnimTrigger(AnimationName::JumpLand);
}
void IPlayer::JumpStart() {
    SetAnimTrigger(AnimationName::JumpStart);
}
void IPlayer::Run() {
    SetAnimTrigger(AnimationName::Run);
}
void IPlayer::LandRun() {
    SetAnimTrigger(AnimationName::LandRun);
}
void IPlayer::ReadyRun() {
    if (engine::Animator* a = m_animator.Get()) {
        // An Idle trigger still waiting in the animator could otherwise fire later and pull the
        // runner out of the ready pose.
        a->ResetTrigger(AnimationName::Idle);
        a->SetTrigger(AnimationName::ReadyRun);
    }
}
void IPlayer::Die() {
    SetAnimTrigger(AnimationName::Die);
}
