#pragma once
#include "game/ui/ISetCanvasBoundsCtrl.h"

namespace TernGames {

// Desktop editor runs simulate a notched phone at its two screen sizes, portrait and landscape.
class SetCanvasBoundsEditorCtrl : public ISetCanvasBoundsCtrl {
public:
    void OnUpdate(glm::vec4& safeArea, bool hasNotch, int32_t notchHeight) override;
};

} // namespace TernGames
