#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {
class ParticleSystem;
}

namespace TernGames {

// Shows the particle system on its own object inside a canvas: positions, speeds and sizes are read as
// canvas units of this object's rectangle (origin at its pivot, y up), so bursts can sit on UI. The system
// is taken out of the 3D passes (a UI object's transform means nothing to a scene camera) and stepped here.
// Template fields: "look" "disc" (soft dots) | "sparkle" (four-point glints) | "confetti" (paper bits
// turned along their flight), "sprite" (a sprite drawn for each particle instead, when it exists), and
// Graphic's "color", which tints every particle.
class UIParticles : public engine::ui::Graphic {
public:
    enum class Look { Disc, Sparkle, Confetti };

    UIParticles() { raycastTarget = false; }

    Look look = Look::Disc;
    std::string sprite;

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;
    void Populate(engine::ui::UiDrawContext& ctx, const engine::ui::RectTransform& rt,
                  float groupAlpha) override;
    bool HitTest(glm::vec2, const engine::ui::RectTransform&) const override { return false; }
    // The system's own sorting, once something has given it one.
    bool SortingOverride(int& layerIndex, int& order) const override;

    engine::ParticleSystem* System() const { return m_system.Get(); }

private:
    engine::ParticleSystem* Take();
    engine::Ref<engine::ParticleSystem> m_system;
};

} // namespace TernGames
