/*
 * Declares a tile that works out its rest, low and risen positions once at start, then moves
 * between them by a single progress value.
 */
#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "game/level/RingData.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"

// A tile: sinks and dims when the runner lands on it, then rises again.
class NormalRoad : public engine::Component {
public:
    engine::ComponentRef<engine::MeshRenderer> m_renderer;
    engine::ComponentRef<engine::BoxCollider> m_collider;
    std::shared_ptr<::RingData> RingData;
    int32_t RoadNumber = 0;
    // Progress of the current move, from 0 to 1, shared by sinking and rising.
    float m_percent = 0;
    // Share of the move covered per second: 13 finishes a sink in about 0.08 s.
    float m_downSpeed = 13;
    float m_upSpeed = 9;
    glm::vec3 m_oriPos{0.f};
    glm::vec3 m_endPos{0.f};
    glm::vec3 m_upEndPos{0.f};
    float m_waitSeconds = 0;
    // Taken in InitColor; dimming the tile leaves it unchanged.
    glm::vec4 m_color{1.f};

    engine::MeshRenderer* Renderer() const { return m_renderer.Get(); }
    const glm::vec4& Color() const { return m_color; }

    void InitColor();
    void OnStepOn();
    void OnStepOff();
    void StepDown();
    void StepUp();
    void ChangeColor();

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine DelayStepUp();
};
