#pragma once
#include "engine/ui/Graphic.h"

namespace TernGames {

// An invisible touch area: draws nothing, yet takes hits like any graphic.
class EmptyForRaycast : public engine::ui::Graphic {
public:
    void Populate(engine::ui::UiDrawContext&, const engine::ui::RectTransform&, float) override {}
};

} // namespace TernGames
