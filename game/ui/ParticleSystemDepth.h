#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "game/ui/ECanvasLayer.h"

namespace TernGames {

// Puts the particle system on this object into a fixed sorting layer and order each time it is enabled,
// so an effect shown in the interface draws above the interface it belongs to.
class ParticleSystemDepth : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    ESortingLayer layer = ESortingLayer::Default;
    int32_t sortingOrder = 0;

    // "Default", "SubWindow", "Popup", "MessageBox", "Common" or "Guide".
    static const char* LayerName(ESortingLayer layer);
};

} // namespace TernGames
