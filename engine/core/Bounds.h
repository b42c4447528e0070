#pragma once
#include <cmath>

#include <glm/glm.hpp>

namespace engine {

// An axis-aligned box; an empty one (min > max) grows from the first point added.
struct Bounds {
    glm::vec3 min{1e30f};
    glm::vec3 max{-1e30f};

    bool IsEmpty() const { return min.x > max.x; }
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Extents() const { return (max - min) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
    void Encapsulate(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Encapsulate(const Bounds& b) {
        if (b.IsEmpty()) return;
        Encapsulate(b.min);
        Encapsulate(b.max);
    }
    // Touching faces are no overlap, so pieces laid edge to edge are not in contact.
    bool Overlaps(const Bounds& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y && min.z < o.max.z &&
               o.min.z < max.z;
    }
    // The box around this one after an affine transform (centre and extents through |M|).
    Bounds Transformed(const glm::mat4& m) const {
        if (IsEmpty()) return *this;
        glm::vec3 c = glm::vec3(m * glm::vec4(Center(), 1.f));
        glm::vec3 e = Extents();
        glm::vec3 r;
        for (int i = 0; i < 3; ++i)
            r[i] = std::abs(m[0][i]) * e.x + std::abs(m[1][i]) * e.y + std::abs(m[2][i]) * e.z;
        return Bounds{c - r, c + r};
    }
    bool operator==(const Bounds&) const = default;
};

} // namespace engine
