/*
 * Shifts a decoration sideways on trigger contact, by 2.5 units for an obstacle strip and 6 for a
 * road tile; LeftRight 1 goes toward negative x, other values toward positive x.
 */
#include "game/level/SceneMusicNote.h"

#include "engine/physics/BoxCollider.h"
#include "game/level/ObjTagType.h"

void SceneMusicNote::Awake() {
    m_collider.Reset(GetComponent<engine::BoxCollider>());
}

void SceneMusicNote::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* go = other.GetGameObject();
    if (!go) return;
    float distance = 0;
    if (go->CompareTag(ObjTagType::ObstacleRoad))
        distance = 2.5f;
    else if (go->CompareTag(ObjTagType::SoundRoad))
        distance = 6.f;
    else
        return;
    GetTransform().Translate({LeftRight == 1 ? -distance : distance, 0.f, 0.f});
}
