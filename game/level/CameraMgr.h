#pragma once
#include <glm/glm.hpp>

#include "engine/core/DelegateList.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "game/shell/SceneSingleton.h"
#include "game/shell/Singleton.h"

namespace engine {
class Camera;
}

// The follow camera rig: sits at an offset from its target (the character's ground marker), catching up
// sideways with a lag, and drives the game camera.
class CMCamera : public engine::Component {
public:
    glm::vec3 m_followOffset_Game{0.f, 4.2f, -8.5f};
    glm::vec3 m_lookOffset{0.f, 0.5f, 6.f}; // where the camera aims, relative to the target
    float m_xDamping = 0.f;                 // seconds; 0 is rigid

    glm::vec3 FollowOffset() const { return m_followOffset; }
    void SetFollowOffset(const glm::vec3& o) { m_followOffset = o; }
    void SetXDamping(float seconds) { m_xDamping = seconds; }
    void SetTarget(engine::Transform* target) { m_target.Reset(target ? target->GetGameObject() : nullptr); }
    engine::GameObject* Target() const { return m_target.Get(); }
    glm::vec3 m_followOffset_UI() const;

    void FollowPlayer();
    void SetCameraUI();
    // Level entry: eases back to the game offset with the profile's sideways lag.
    void PullUp();
    // Snaps to the target at once (after a teleport, or before the first frame).
    void Snap();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    engine::Routine CloseStartUpWhenPrepared();

    engine::Ref<engine::GameObject> m_target;
    glm::vec3 m_followOffset{0.f};
    float m_smoothX = 0.f;
    bool m_snapped = false;
};

// The persistent game camera that draws the level.
class GameCamera : public TernGameLibs::SceneSingleton<GameCamera> {
public:
    engine::Camera* CurrentCamera() const;
    void SetActve(bool active) { GetGameObject()->SetActive(active); }

protected:
    void OnSingletonAwake() override;
};

class CameraMgr : public TernGameLibs::Singleton<CameraMgr> {
public:
    bool LoadComplete = false;
    engine::DelegateList<> CmCameraLoadedAction;
    ::CMCamera* CMCamera() const { return m_rig.Get(); }
    void LoadCMCamera();

private:
    engine::Routine LoadRig();
    engine::Ref<::CMCamera> m_rig;
    bool m_loading = false;
};
