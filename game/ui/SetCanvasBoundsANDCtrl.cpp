/*
 * On a notched phone, starts the area at the bottom and ends it below the notch: 2400 high with
 * notchHeight 80 leaves 2320.
 */
#include "game/ui/SetCanvasBoundsANDCtrl.h"

#include "engine/device/Screen.h"

namespace TernGames {

void SetCanvasBoundsANDCtrl::OnUpdate(glm::vec4& safeArea, bool hasNotch, int32_t notchHeight) {
    if (!hasNotch) return;
    safeArea.y = 0.f;
    safeArea.w = static_cast<float>(engine::Screen::Height() - notchHeight);
}

} // namespace TernGames
