/*
 * Passes clip rectangles and triangle lists on to the overlay, turning float rectangles into whole
 * pixels on the way.
 */
#include "engine/ui/UiDrawContext.h"

#include <cmath>

namespace engine::ui {

void UiDrawContext::SetClip(std::optional<UiRect> clip) {
    m_clip = clip;
    if (!clip) {
        m_overlay.ClearClip();
        return;
    }
    const glm::ivec2 lo(static_cast<int>(std::floor(clip->min.x)), static_cast<int>(std::floor(clip->min.y)));
    // Rounding goes outwards so that partly covered edge pixels stay visible: x from 10.4 to 20.2
    // becomes 10 to 21, a width of 11.
    const glm::ivec2 hi(static_cast<int>(std::ceil(clip->Max().x)),
                        static_cast<int>(std::ceil(clip->Max().y)));
    m_overlay.SetClip(glm::ivec4(lo.x, lo.y, std::max(0, hi.x - lo.x), std::max(0, hi.y - lo.y)));
}

void UiDrawContext::Triangles(uint32_t texture, const std::vector<Overlay::Vertex>& vertices) {
    if (vertices.empty()) return;
    m_overlay.AddTriangles(texture, vertices.data(), vertices.size());
}

} // namespace engine::ui
