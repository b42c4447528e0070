/*
 * Overwrites the area at two exact screen sizes and leaves it alone at others; in portrait, 2334
 * of 2436 keeps 102 pixels free at the top.
 */
#include "game/ui/SetCanvasBoundsEditorCtrl.h"

#include "engine/device/Screen.h"

namespace TernGames {

void SetCanvasBoundsEditorCtrl::OnUpdate(glm::vec4& safeArea, bool /*hasNotch*/, int32_t /*notchHeight*/) {
    const int w = engine::Screen::Width(), h = engine::Screen::Height();
    if (w == 1125 && h == 2436) {
        safeArea.y = 0.f;
        safeArea.w = 2334.f;
    } else if (w == 2436 && h == 1125) {
        safeArea = {132.f, 63.f, 2172.f, 1062.f};
    }
}

} // namespace TernGames
