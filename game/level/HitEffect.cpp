/*
 * Tints the landing effect under the runner, plays its burst and switches its ring on and off, the
 * ring going out slightly late.
 */
#include "game/level/HitEffect.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

void HitEffect::Fields(engine::FieldVisitor& v) {
    v("m_renders", m_renders);
    v("m_circleGos", m_circleGos);
    v("m_hitParticle", m_hitParticle);
}

engine::MeshRenderer* HitEffect::RendererAt(size_t i) const {
    return i < m_renders.size() && m_renders[i] ? m_renders[i]->GetComponent<engine::MeshRenderer>()
                                                : nullptr;
}

void HitEffect::Start() {
    // One entry per renderer object, 1 where there is no renderer or material, so both lists share
    // an index.
    m_alphas.assign(m_renders.size(), 1.f);
    for (size_t i = 0; i < m_renders.size(); ++i)
        if (engine::MeshRenderer* r = RendererAt(i))
            if (auto* m = r->GetSharedMaterial()) m_alphas[i] = m->GetColor("_TintColor").a;
}

// Replaces only red, green and blue; the alpha read in Start is written back, so the effect keeps
// its own transparency.
void HitEffect::ChangeColor(const glm::vec4& color) {
    for (size_t i = 0; i < m_renders.size(); ++i)
        if (engine::MeshRenderer* r = RendererAt(i))
            if (auto* m = r->GetSharedMaterial())
                m->SetColor("_TintColor",
                            {color.r, color.g, color.b, i < m_alphas.size() ? m_alphas[i] : 1.f});
}

void HitEffect::SetCircleActive(bool active) {
    if (active == m_circleActive) return;
    if (active) {
        for (auto& go : m_circleGos)
            if (go) go->SetActive(true);
    } else {
        StartRoutine(HideCircleLater());
    }
    m_circleActive = active;
}

// Waits 65 ms before hiding, so a ring switched off at a landing and on again by the next jump
// within that time does not flicker.
engine::Routine HitEffect::HideCircleLater() {
    co_await engine::WaitSeconds(0.065);
    if (m_circleActive) co_return; // switched on again meanwhile
    for (auto& go : m_circleGos)
        if (go) go->SetActive(false);
}

void HitEffect::PlayEffect() {
    if (engine::ParticleSystem* p = m_hitParticle.Get()) p->Play();
}
