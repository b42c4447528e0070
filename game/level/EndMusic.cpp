/*
 * Places its parent beside the road when the map parent is announced, then moves that parent along
 * z whenever the player enters the trigger. The number picks one of four offsets, left or right at
 * z 0 or 60, and the local z saved at placement sets the length of later hops.
 */
#include "game/level/EndMusic.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "game/level/ObjTagType.h"
#include "game/level/RoadManager.h"

void EndMusic::Awake() {
    GetWorld().Bus().AddListener("MapParentCreated",
                                 engine::MessageBus::Listener::Bind(this, &EndMusic::OnMapParentCreated));
}

void EndMusic::OnDestroy() {
    GetWorld().Bus().RemoveListener("MapParentCreated",
                                    engine::MessageBus::Listener::Bind(this, &EndMusic::OnMapParentCreated));
}

void EndMusic::OnMapParentCreated(const std::any&) {
    static const glm::vec3 offsets[4] = {
        {-3.8f, 1.3f, 0.f}, {3.8f, 1.3f, 0.f}, {-3.8f, 1.3f, 60.f}, {3.8f, 1.3f, 60.f}};
    RoadManager* road = RoadManager::TryInstance();
    engine::Transform* parent = GetTransform().GetParent();
    if (road && road->MapParent() && parent && m_number >= 1 && m_number <= 4)
        parent->SetPosition(road->MapParent()->GetTransform().GetPosition() + offsets[m_number - 1]);
    m_oriLocalPosZ = GetTransform().GetLocalPosition().z;
}

void EndMusic::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* go = other.GetGameObject();
    if (!go || !go->CompareTag(ObjTagType::Player)) return;
    // With a saved local z of 30 the parent moves 60 along z.
    if (engine::Transform* parent = GetTransform().GetParent())
        parent->Translate({0.f, 0.f, 2.f * m_oriLocalPosZ});
}
