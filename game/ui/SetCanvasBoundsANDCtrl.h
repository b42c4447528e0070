#pragma once
#include "game/ui/ISetCanvasBoundsCtrl.h"

namespace TernGames {

// Android phones with a notch report a safe area that still runs under it: the usable part is the
// screen from the bottom up to the notch.
class SetCanvasBoundsANDCtrl : public ISetCanvasBoundsCtrl {
public:
    void OnUpdate(glm::vec4& safeArea, bool hasNotch, int32_t notchHeight) override;
};

} // namespace TernGames
