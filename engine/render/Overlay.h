#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Screen-space 2D triangles drawn over the scene after every camera, in the order added: what the
// user-interface canvas draws with. Positions are drawable pixels, origin bottom-left; colours are
// straight alpha and multiply the texture (texture 0 is plain white). Triangles with the same texture
// and clip rectangle in a row share one draw call.
class Overlay {
public:
    struct Vertex {
        glm::vec2 position{0.f};
        glm::vec2 uv{0.f};
        glm::vec4 color{1.f};
    };
    struct Batch {
        uint32_t texture = 0;
        glm::ivec4 clip{0, 0, -1, -1}; // x, y, width, height in pixels; negative width: no clipping
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
    };

    void AddTriangles(uint32_t texture, const Vertex* vertices, size_t count);
    // A rectangle (x, y, width, height) showing the image part (u0, v0, u1, v1), with v 0 at the image's
    // top row (uv's v runs down the image, as it is stored).
    void AddQuad(const glm::vec4& rect, const glm::vec4& color, uint32_t texture = 0,
                 const glm::vec4& uv = glm::vec4(0.f, 0.f, 1.f, 1.f));
    // Clips what is added from now on to a pixel rectangle; ClearClip ends it.
    void SetClip(const glm::ivec4& rect) { m_clip = rect; }
    void ClearClip() { m_clip = glm::ivec4(0, 0, -1, -1); }
    void Clear();

    const std::vector<Vertex>& Vertices() const { return m_vertices; }
    const std::vector<Batch>& Batches() const { return m_batches; }
    bool Empty() const { return m_vertices.empty(); }

private:
    std::vector<Vertex> m_vertices;
    std::vector<Batch> m_batches;
    glm::ivec4 m_clip{0, 0, -1, -1};
};

} // namespace engine
