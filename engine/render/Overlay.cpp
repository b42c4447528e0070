#include "engine/render/Overlay.h"

namespace engine {

void Overlay::AddTriangles(uint32_t texture, const Vertex* vertices, size_t count) {
    count -= count % 3;
    if (count == 0) return;
    if (m_batches.empty() || m_batches.back().texture != texture || m_batches.back().clip != m_clip)
        m_batches.push_back({texture, m_clip, static_cast<uint32_t>(m_vertices.size()), 0});
    m_vertices.insert(m_vertices.end(), vertices, vertices + count);
    m_batches.back().vertexCount += static_cast<uint32_t>(count);
}

void Overlay::AddQuad(const glm::vec4& r, const glm::vec4& color, uint32_t texture, const glm::vec4& uv) {
    // Images are stored top row first, so the rectangle's bottom edge takes v1 and its top edge v0.
    const Vertex a{{r.x, r.y}, {uv.x, uv.w}, color}, b{{r.x + r.z, r.y}, {uv.z, uv.w}, color};
    const Vertex c{{r.x + r.z, r.y + r.w}, {uv.z, uv.y}, color}, d{{r.x, r.y + r.w}, {uv.x, uv.y}, color};
    const Vertex quad[6] = {a, b, c, a, c, d};
    AddTriangles(texture, quad, 6);
}

void Overlay::Clear() {
    m_vertices.clear();
    m_batches.clear();
    ClearClip();
}

} // namespace engine
