/*
 * At start, sorts all the particle systems found below this object one step above the canvas
 * around it, so a canvas at order 10 gives effects at 11.
 */
#include "game/ui/ParticleSystemDepthAuto.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"

namespace TernGames {

void ParticleSystemDepthAuto::Start() {
    engine::Transform* parent = GetTransform().GetParent();
    // The search begins at the parent, so a canvas on this object itself is not the one used.
    // Without a parent or canvas, the effects keep their own sorting.
    engine::ui::Canvas* canvas = parent ? parent->GetGameObject()->GetComponentInParent<engine::ui::Canvas>() : nullptr;
    if (!canvas) return;
    std::vector<engine::ParticleSystem*> systems;
    GetGameObject()->GetComponentsInChildren(systems, true);
    for (engine::ParticleSystem* ps : systems)
        ps->SetSorting(canvas->sortingLayerName, canvas->sortingOrder + 1);
}

} // namespace TernGames
