/*
 * Loads the camera rig, points it at the current player and places it each frame. CameraMgr
 * creates the rig once and reuses it on later loads; FollowPlayer picks the target, and LateUpdate
 * turns target position and offsets into the pose. Sideways movement is damped, while height and
 * depth follow directly. When the game camera is active it receives the same pose and the rig's
 * own camera is switched off.
 */
#include "game/level/CameraMgr.h"

#include <cmath>

#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "game/data/DataManager.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/GameLog.h"

void CMCamera::Fields(engine::FieldVisitor& v) {
    v("m_followOffset_Game", m_followOffset_Game);
    v("m_lookOffset", m_lookOffset);
    v("m_xDamping", m_xDamping);
}

void CMCamera::Awake() {
    GetWorld().DontDestroyOnLoad(GetGameObject());
    m_followOffset = m_followOffset_Game;
}

glm::vec3 CMCamera::m_followOffset_UI() const {
    // Height over width: 2400 / 1080 is 2.22 and takes the higher offset, 1920 / 1080 is 1.78 and
    // takes 2.85. The max keeps a zero width from dividing by zero.
    float ratio = static_cast<float>(engine::Screen::Height()) /
                  static_cast<float>(std::max(1, engine::Screen::Width()));
    return {0.f, ratio >= 2.f ? 3.f : 2.85f, -6.7f};
}

void CMCamera::FollowPlayer() {
    PlayerMgr& roster = PlayerMgr::Instance();
    if (!roster.CurrentPlayer()) {
        TernGameLibs::GameLog::Error("当前Player为空");
        return;
    }
    ::PlayerPos* marker = roster.PlayerPos();
    // The marker is preferred; without one the rig follows the player's own transform.
    SetTarget(marker ? &marker->GetTransform() : &roster.CurrentPlayer()->GetTransform());
    Snap();
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (TernGames::DataManager::IsFirstStart())
        StartRoutine(CloseStartUpWhenPrepared());
    else
        gm->Host().CloseStartUpWnd();
}

engine::Routine CMCamera::CloseStartUpWhenPrepared() {
    // The manager is looked up again after each wait because it may be gone by the next frame; the
    // loop then ends and nothing is closed.
    while (GameManager::TryInstance() && !GameManager::TryInstance()->Host().HasPrepareWnd())
        co_await engine::NextFrame();
    if (GameManager* gm = GameManager::TryInstance()) gm->Host().CloseStartUpWnd();
}

void CMCamera::Start() {
    if (GameManager* gm = GameManager::Instance()) gm->Host().AddLoadedAction(engine::Action::Bind(this, &CMCamera::PullUp));
}

void CMCamera::PullUp() {
    m_xDamping = TernGames::DataManager::CameraXDelay();
    engine::Ref<CMCamera> self(this);
    // Eases from whatever offset is in use, such as the one SetCameraUI left, to the game offset
    // in 0.35 s. The lambdas hold a Ref and test it, as the tween can outlive the rig.
    engine::TweenManager::Of(GetWorld())
        .To([self] { return self ? self->m_followOffset : glm::vec3(0.f); },
            [self](glm::vec3 o) {
                if (self) self->m_followOffset = o;
            },
            m_followOffset_Game, 0.35f)
        .SetTarget(GetGameObject());
}

void CMCamera::SetCameraUI() {
    // Zero damping makes LateUpdate take the target's x directly.
    m_xDamping = 0.f;
    m_followOffset = m_followOffset_UI();
}

// Places the rig at once instead of waiting for the next LateUpdate, and without gliding over from
// the old x.
void CMCamera::Snap() {
    m_snapped = false;
    LateUpdate();
}

void CMCamera::LateUpdate() {
    engine::GameObject* target = m_target.Get();
    if (!target) return;
    glm::vec3 tp = target->GetTransform().GetPosition();
    // The camera goes with the drawn runner, which leads the judged one by the visual offset.
    if (GameManager* gm = GameManager::TryInstance())
        if (IPlayer* player = PlayerMgr::Instance().CurrentPlayer())
            tp += player->GetTransform().Forward() * static_cast<float>(gm->DrawnLead);
    float dt = static_cast<float>(GetWorld().Time().deltaTime);
    // The zero test also guards the division by m_xDamping below.
    if (!m_snapped || m_xDamping <= 0.f) {
        m_smoothX = tp.x;
        m_snapped = true;
    } else {
        // Exponential approach: about two thirds of the way in m_xDamping seconds.
        float k = 1.f - std::exp(-dt / m_xDamping);
        // With dt 0.016 and damping 0.1, k is 1 - exp(-0.16), about 0.15. The exponential keeps
        // the speed of approach the same at different frame rates.
        m_smoothX += (tp.x - m_smoothX) * k;
    }
    glm::vec3 focus(m_smoothX, tp.y, tp.z);
    glm::vec3 eye = focus + m_followOffset;
    glm::vec3 aim = focus + m_lookOffset;
    GetTransform().SetPosition(eye);
    // The focus cancels out here, so the direction depends on the two offsets alone. They must
    // differ, or normalize gets a zero vector.
    glm::vec3 fwd = glm::normalize(aim - eye);
    // Yaw about up, then pitch; no roll.
    float yaw = glm::degrees(std::atan2(fwd.x, fwd.z));
    // Looking down gives a positive pitch: follow offset (0, 3, -6.7) with a zero look offset
    // gives about 24 degrees. The clamp keeps rounding from pushing asin out of its range.
    float pitch = glm::degrees(-std::asin(std::clamp(fwd.y, -1.f, 1.f)));
    GetTransform().SetEulerAngles({pitch, yaw, 0.f});
    GameCamera* game = GameCamera::TryInstance();
    const bool gameDraws = game && game->GetGameObject()->ActiveInHierarchy();
    if (gameDraws) {
        game->GetTransform().SetPosition(eye);
        game->GetTransform().SetRotation(GetTransform().GetRotation());
    }
    // The menu's game camera draws the same view on top while it is on: the rig's own camera rests.
    if (auto* own = GetComponent<engine::Camera>()) own->SetEnabled(!gameDraws);
}

void GameCamera::OnSingletonAwake() {
    if (engine::Camera* c = CurrentCamera()) c->depth = 0;
}

engine::Camera* GameCamera::CurrentCamera() const {
    return GetComponent<engine::Camera>();
}

void CameraMgr::LoadCMCamera() {
    // The rig outlives level changes through DontDestroyOnLoad, so a later load just aims it at
    // the new player and reports completion at once.
    if (::CMCamera* rig = m_rig.Get()) {
        LoadComplete = true;
        rig->FollowPlayer();
        CmCameraLoadedAction.Invoke();
        return;
    }
    LoadComplete = false;
    if (m_loading) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    m_loading = true;
    gm->StartRoutine(LoadRig());
}

engine::Routine CameraMgr::LoadRig() {
    co_await engine::NextFrame(); // templates arrive a frame later, as an asynchronous load would
    // Cleared before the rig is created, so after a failure another LoadCMCamera call can try
    // again.
    m_loading = false;
    engine::World* world = engine::World::Current();
    engine::GameObject* go = world ? world->Instantiate("InMap/Camera/CMCamera_1") : nullptr;
    ::CMCamera* rig = go ? go->GetComponent<::CMCamera>() : nullptr;
    if (!rig) {
        // A level without its camera still plays; nobody should wait for a rig that will never come.
        TernGameLibs::GameLog::Error("camera rig missing: InMap/Camera/CMCamera_1");
        LoadComplete = true;
        co_return;
    }
    m_rig.Reset(rig);
    rig->FollowPlayer();
    LoadComplete = true;
    CmCameraLoadedAction.Invoke();
}
