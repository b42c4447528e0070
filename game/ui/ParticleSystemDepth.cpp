/*
 * Saves a particle effect's sorting layer by name and applies that layer and the order to the
 * ParticleSystem on the same object whenever it is enabled. The enum and the name table are tied
 * by position alone.
 */
#include "game/ui/ParticleSystemDepth.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "game/shell/GameLog.h"

namespace TernGames {
namespace {
// Index equals the ESortingLayer value, so a new layer must be added at the same place in both.
constexpr const char* kNames[] = {"Default", "SubWindow", "Popup", "MessageBox", "Common", "Guide"};
}

const char* ParticleSystemDepth::LayerName(ESortingLayer layer) {
    const auto i = static_cast<size_t>(layer);
    return i < std::size(kNames) ? kNames[i] : kNames[0];
}

void ParticleSystemDepth::Fields(engine::FieldVisitor& v) {
    // Starts as the current layer's name: that is what gets written, and in Read mode an unchanged
    // string maps back to the same layer.
    std::string name = LayerName(layer);
    v("layer", name);
    if (v.GetMode() == engine::FieldVisitor::Mode::Read) {
        bool known = false;
        for (size_t i = 0; i < std::size(kNames); ++i)
            if (name == kNames[i]) {
                layer = static_cast<ESortingLayer>(i);
                known = true;
            }
        if (!known) TernGameLibs::GameLog::Warn("ParticleSystemDepth: unknown layer " + name + ", using Default");
    }
    v("sortingOrder", sortingOrder);
}

void ParticleSystemDepth::OnEnable() {
    if (auto* ps = GetComponent<engine::ParticleSystem>()) ps->SetSorting(LayerName(layer), sortingOrder);
}

} // namespace TernGames
