/*
 * Derives view-volume planes by adding and subtracting rows of a view-projection matrix, which
 * lets boxes be tested in world space without being transformed.
 */
#include "engine/render/Frustum.h"

#include <cmath>

namespace engine {

Frustum Frustum::FromMatrix(const glm::mat4& m) {
    Frustum f;
    // glm indexes by column first, so a row takes the same second index from each column.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // A point is inside when -w <= x <= w; the left half, x + w >= 0, is row3 + row0 applied to
    // the point. The other planes follow likewise for x, y and z.
    f.m_planes[0] = row3 + row0;
    f.m_planes[1] = row3 - row0;
    f.m_planes[2] = row3 + row1;
    f.m_planes[3] = row3 - row1;
    f.m_planes[4] = row3 + row2;
    f.m_planes[5] = row3 - row2;
    for (auto& p : f.m_planes) {
        float len = glm::length(glm::vec3(p));
        if (len > 0.f) p /= len;
    }
    return f;
}

} // namespace engine
