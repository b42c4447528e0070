#pragma once
#include <any>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

// End scenery: four pieces that place themselves by the road and hop ahead each time the runner reaches one.
class EndMusic : public engine::Component {
public:
    int32_t m_number = 1;
    float m_oriLocalPosZ = 0;

    void Fields(engine::FieldVisitor& v) override { v("m_number", m_number); }
    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void OnMapParentCreated(const std::any&);
};
