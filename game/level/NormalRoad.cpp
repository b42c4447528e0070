/*
 * Landing on a tile registers StepDown with the game manager, which carries the tile from its rest
 * position to its low point. Getting there removes that action and starts a wait, after which
 * StepUp lifts the tile to three quarters of its original local height. Both moves count m_percent
 * from 0 to 1, so only one of them may be registered at a time.
 */
#include "game/level/NormalRoad.h"

#include <algorithm>

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/GameManager.h"
#include "game/level/ModifyColorManager.h"

void NormalRoad::Fields(engine::FieldVisitor& v) {
    v("m_renderer", m_renderer);
    v("m_collider", m_collider);
    v("m_downSpeed", m_downSpeed);
    v("m_upSpeed", m_upSpeed);
}

void NormalRoad::Start() {
    GameManager* gm = GameManager::Instance();
    m_waitSeconds = gm ? gm->StepUpDelayTime : 0.f;
    glm::vec3 p = GetTransform().GetLocalPosition();
    m_oriPos = p;
    m_upEndPos = {p.x, p.y * 0.75f, p.z};
    // Without a game manager the drop and the wait are both zero, so the low point equals the rest
    // position.
    m_endPos = {p.x, p.y - (gm ? gm->StepDownDis : 0.f), p.z};
}

void NormalRoad::OnDestroy() {
    // Unloading the level mid-sink must leave the game manager's step list clean.
    if (GameManager* gm = GameManager::TryInstance()) {
        // Either move may be under way, so both are removed; a leftover action would call into a
        // destroyed tile.
        gm->RemoveUpdateAction(engine::Action::Bind(this, &NormalRoad::StepDown));
        gm->RemoveUpdateAction(engine::Action::Bind(this, &NormalRoad::StepUp));
    }
}

void NormalRoad::InitColor() {
    // A tile without ring data passes colour 0, which selects no list entry and so keeps the
    // template's material.
    ModifyColorManager::ApplyRoadMaterial(RingData ? RingData->Color : 0, m_renderer.Get());
    // Read after the material is applied, and from the shared one, so m_color holds the undimmed
    // colour.
    if (engine::MeshRenderer* r = m_renderer.Get())
        if (auto* m = r->GetSharedMaterial()) m_color = m->GetColor("_Color");
}

void NormalRoad::OnStepOn() {
    if (engine::BoxCollider* c = m_collider.Get()) c->SetEnabled(false);
    if (GameManager* gm = GameManager::Instance())
        gm->AddUpdateAction(engine::Action::Bind(this, &NormalRoad::StepDown));
    ChangeColor();
}

void NormalRoad::ChangeColor() {
    engine::MeshRenderer* r = m_renderer.Get();
    GameManager* gm = GameManager::Instance();
    if (!r || !gm) return;
    engine::Material* m = r->GetMaterial(); // the tile's own instance
    if (!m) return;
    const float k = gm->ChangeColorRatio;
    glm::vec4 c = m->GetColor("_Color");
    glm::vec4 e = m->GetColor("_EmissionColor");
    // Alpha is kept. A ratio of 0.5 turns (0.8, 0.4, 0.2, 1) into (0.4, 0.2, 0.1, 1); another call
    // would dim the result again.
    m->SetColor("_Color", {k * c.r, k * c.g, k * c.b, c.a});
    m->SetColor("_EmissionColor", {k * e.r, k * e.g, k * e.b, e.a});
}

void NormalRoad::StepDown() {
    float dt = static_cast<float>(GetWorld().Time().fixedDeltaTime);
    // With a fixed step of 0.02 s and speed 13 each call adds 0.26, so the fourth reaches 1.04, is
    // clamped to 1 and ends the sink exactly at m_endPos.
    m_percent = std::clamp(m_percent + dt * m_downSpeed, 0.f, 1.f);
    GetTransform().SetLocalPosition(glm::mix(m_oriPos, m_endPos, m_percent));
    if (m_percent >= 1.f) {
        if (GameManager* gm = GameManager::Instance())
            gm->RemoveUpdateAction(engine::Action::Bind(this, &NormalRoad::StepDown));
        StartRoutine(DelayStepUp());
    }
}

engine::Routine NormalRoad::DelayStepUp() {
    co_await engine::WaitSeconds(m_waitSeconds);
    OnStepOff();
}

void NormalRoad::OnStepOff() {
    // The rise starts its own count; left at 1, it would finish on its first step.
    m_percent = 0;
    if (GameManager* gm = GameManager::Instance()) {
        gm->RemoveUpdateAction(engine::Action::Bind(this, &NormalRoad::StepDown));
        gm->AddUpdateAction(engine::Action::Bind(this, &NormalRoad::StepUp));
    }
}

void NormalRoad::StepUp() {
    float dt = static_cast<float>(GetWorld().Time().fixedDeltaTime);
    m_percent = std::clamp(m_percent + dt * m_upSpeed, 0.f, 1.f);
    GetTransform().SetLocalPosition(glm::mix(m_endPos, m_upEndPos, m_percent));
    if (m_percent >= 1.f)
        if (GameManager* gm = GameManager::Instance())
            gm->RemoveUpdateAction(engine::Action::Bind(this, &NormalRoad::StepUp));
}
