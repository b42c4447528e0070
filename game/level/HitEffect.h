#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

// Under the runner: a ring while a jump or held note is committed, and a burst in each landed tile's colour.
class HitEffect : public engine::Component {
public:
    std::vector<engine::ObjectRef> m_renders; // objects whose renderers take the tile colour
    std::vector<engine::ObjectRef> m_circleGos;
    engine::ComponentRef<engine::ParticleSystem> m_hitParticle;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void ChangeColor(const glm::vec4& color);
    void SetCircleActive(bool active);
    void PlayEffect();
    bool CircleActive() const { return m_circleActive; }

private:
    engine::Routine HideCircleLater();
    engine::MeshRenderer* RendererAt(size_t i) const;

    std::vector<float> m_alphas;
    bool m_circleActive = true;
};
