#pragma once
#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/Bounds.h"

namespace engine {

// The six planes of a view volume, taken from a view-projection matrix (OpenGL clip space).
class Frustum {
public:
    static Frustum FromMatrix(const glm::mat4& viewProjection);
    // Conservative: true for boxes inside or crossing the volume (and a few just outside near corners).
    bool Intersects(const Bounds& b) const {
        if (b.IsEmpty()) return false;
        const glm::vec3 c = b.Center(), e = b.Extents();
        for (const auto& p : m_planes) {
            const float r = e.x * std::abs(p.x) + e.y * std::abs(p.y) + e.z * std::abs(p.z);
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
        }
        return true;
    }

private:
    glm::vec4 m_planes[6]; // inward normals: dot(n, p) + d >= 0 inside
};

} // namespace engine
