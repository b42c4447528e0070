#pragma once
#include "engine/core/GameObject.h"

// A side decoration: steps outward when it finds itself overlapping the road.
class SceneMusicNote : public engine::Component {
public:
    int32_t LeftRight = 1; // 1 left, 2 right
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<engine::Component> m_collider;
};
