/*
 * Builds meshes from formulas and picks them by name. Most shapes hand Grid a small function that
 * maps a column and row to a position and normal; Grid appends the vertices and joins them into
 * triangles, and Finish then sets the name and the bounds, which have to follow the last vertex.
 * Build turns a loose list of floats into arguments, while the shape functions clamp their own
 * counts and sizes, so direct callers get the same limits. Every call makes a new mesh, which the
 * caller may change freely.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// A grid of (cols+1) x (rows+1) vertices made by f(u, v), stitched into quads.
template <class F> void Grid(Mesh& m, int cols, int rows, F&& f) {
    // Indices start after the vertices already in the mesh, so several grids can share one mesh:
    // the second face of a box starts at vertex 4.
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            glm::vec3 p, n;
            // f gets whole grid steps, not fractions, and must set both p and n, which have no
            // value before the call.
            f(c, r, p, n);
            m.AddVertex(p, n, glm::vec2(float(c) / float(cols), float(r) / float(rows)));
        }
    // Vertices lie row by row with cols + 1 in each, so with 2 columns at(1, 1) is base + 4.
    auto at = [&](int c, int r) { return base + static_cast<uint32_t>(r * (cols + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            m.AddTriangle(at(c, r), at(c + 1, r), at(c + 1, r + 1));
            m.AddTriangle(at(c, r), at(c + 1, r + 1), at(c, r + 1));
        }
}

void Finish(Mesh& m, const char* name) {
    m.name = name;
    m.RecalculateBounds();
}

// The six faces of a cube as (normal, u axis, v axis).
struct Face {
    glm::vec3 n, u, v;
};
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
};

// A missing, NaN or infinite entry gives the fallback, so the rounding in Build never sees a value
// it cannot convert.
float Param(const std::vector<float>& p, size_t i, float fallback) {
    return i < p.size() && std::isfinite(p[i]) ? p[i] : fallback;
}

} // namespace

std::shared_ptr<Mesh> Primitives::Box() {
    auto m = std::make_shared<Mesh>();
    for (const Face& f : kFaces)
        Grid(*m, 1, 1, [&](int c, int r, glm::vec3& p, glm::vec3& n) {
            // c and r are 0 or 1 here, so each face spans -0.5 to 0.5. On the +X face, c = 1 and r
            // = 0 give (0.5, -0.5, 0.5). Faces share no vertices, which keeps their normals flat.
            p = f.n * 0.5f + f.u * (float(c) - 0.5f) + f.v * (float(r) - 0.5f);
            n = f.n;
        });
    Finish(*m, "box");
    return m;
}

std::shared_ptr<Mesh> Primitives::RoundedBox(float radius, int segments, glm::vec3 size) {
    size = glm::max(size, glm::vec3(1e-3f));
    const glm::vec3 half = size * 0.5f;
    // At most half the shortest side, or `inner` below would turn negative and the clamp to it
    // would have its limits crossed.
    radius = std::clamp(radius, 0.f, std::min({half.x, half.y, half.z}));
    segments = std::clamp(segments, 1, 8);
    // With no radius all the band steps would fall on one point and give triangles without area,
    // so a plain box is stretched instead. Its bounds were computed at unit size and must be
    // redone.
    if (radius <= 0.f) {
        auto box = Box();
        for (auto& v : box->vertices)
            v.position *= size;
        box->RecalculateBounds();
        return box;
    }
    // Coordinates along one axis of a face: `segments` steps through each rounded band, one across the
    // flat middle; the band steps are spaced so the normals turn by equal angles.
    auto axisFor = [&](float h) {
        // For h = 0.5, radius 0.1 and 2 segments this gives -0.5, -0.471, -0.4, 0.4, 0.471, 0.5.
        std::vector<float> axis;
        for (int i = 0; i <= segments; ++i)
            axis.push_back(-h + radius * (1.f - std::cos(float(i) / float(segments) * kPi * 0.5f)));
        for (int i = segments; i >= 0; --i)
            axis.push_back(h - radius * (1.f - std::cos(float(i) / float(segments) * kPi * 0.5f)));
        return axis;
    };
    const std::vector<float> axes[3] = {axisFor(half.x), axisFor(half.y), axisFor(half.z)};
    auto pick = [&](const glm::vec3& dir) -> const std::vector<float>& {
        return dir.x != 0.f ? axes[0] : dir.y != 0.f ? axes[1] : axes[2];
    };
    // Each axis has 2 x segments + 2 entries whatever its length, so one cell count fits all the
    // faces: 3 segments make 7 cells.
    const int cells = static_cast<int>(axes[0].size()) - 1;
    auto m = std::make_shared<Mesh>();
    const glm::vec3 inner = half - glm::vec3(radius);
    for (const Face& f : kFaces) {
        const std::vector<float>& au = pick(f.u);
        const std::vector<float>& av = pick(f.v);
        Grid(*m, cells, cells, [&](int c, int r, glm::vec3& p, glm::vec3& n) {
            // The point on the sharp box is pulled to the nearest point of the inner box, then
            // pushed out by the radius along the line between them. In a unit box with radius 0.1
            // the corner 0.5, 0.5, 0.5 has its core at 0.4 on each axis and ends at about 0.458.
            // Over the flat middle the line is the face normal, so the point stays put.
            glm::vec3 onBox = f.n * half + f.u * au[size_t(c)] + f.v * av[size_t(r)];
            glm::vec3 core = glm::clamp(onBox, -inner, inner);
            glm::vec3 d = onBox - core;
            float len = glm::length(d);
            n = len > 1e-6f ? d / len : f.n;
            p = core + n * radius;
        });
    }
    Finish(*m, "roundedBox");
    return m;
}

std::shared_ptr<Mesh> Primitives::Sphere(int segments) {
    segments = std::clamp(segments, 6, 96);
    // Latitude covers half the angle longitude does, so half as many rings keep the cells about
    // square at the equator: 24 segments give 12 rings.
    const int rings = std::max(4, segments / 2);
    auto m = std::make_shared<Mesh>();
    Grid(*m, segments, rings, [&](int c, int r, glm::vec3& p, glm::vec3& n) {
        // The last column lies on the first one but has u = 1, so a texture closes at the seam
        // instead of running backwards across one cell.
        float lon = float(c) / float(segments) * 2.f * kPi;
        float lat = -kPi * 0.5f + float(r) / float(rings) * kPi;
        n = glm::vec3(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
        p = n * 0.5f;
    });
    Finish(*m, "sphere");
    return m;
}

std::shared_ptr<Mesh> Primitives::Capsule(int segments) {
    segments = std::clamp(segments, 6, 96);
    const int half = std::max(2, segments / 4); // rings per hemisphere
    auto m = std::make_shared<Mesh>();
    // Rows: the bottom hemisphere, then the top one; the row pair at the equator forms the straight side.
    const int rows = 2 * half + 1;
    Grid(*m, segments, rows, [&](int c, int r, glm::vec3& p, glm::vec3& n) {
        float lon = float(c) / float(segments) * 2.f * kPi;
        bool top = r > half;
        // The equator is made twice. With 24 segments, half is 6 and rows 6 and 7 both get k = 6,
        // so latitude 0, but sit at y -0.5 and 0.5.
        int k = top ? r - 1 : r;
        float lat = -kPi * 0.5f + float(k) / float(2 * half) * kPi;
        n = glm::vec3(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
        p = n * 0.5f + glm::vec3(0.f, top ? 0.5f : -0.5f, 0.f);
    });
    Finish(*m, "capsule");
    return m;
}

std::shared_ptr<Mesh> Primitives::Cylinder(int segments) {
    segments = std::clamp(segments, 6, 96);
    auto m = std::make_shared<Mesh>();
    Grid(*m, segments, 1, [&](int c, int r, glm::vec3& p, glm::vec3& n) {
        float lon = float(c) / float(segments) * 2.f * kPi;
        n = glm::vec3(std::sin(lon), 0.f, std::cos(lon));
        p = n * 0.5f + glm::vec3(0.f, r ? 1.f : -1.f, 0.f);
    });
    for (float y : {-1.f, 1.f}) {
        glm::vec3 up(0.f, y, 0.f);
        // The caps have their own rim vertices because the side's normals point outwards, and
        // sharing them would shade the edge as if it were round.
        uint32_t centre = m->AddVertex(up, up, glm::vec2(0.5f));
        uint32_t first = static_cast<uint32_t>(m->vertices.size());
        for (int c = 0; c <= segments; ++c) {
            float lon = float(c) / float(segments) * 2.f * kPi;
            glm::vec3 rim(std::sin(lon) * 0.5f, y, std::cos(lon) * 0.5f);
            m->AddVertex(rim, up, glm::vec2(rim.x + 0.5f, rim.z + 0.5f));
        }
        for (int c = 0; c < segments; ++c)
            m->AddTriangle(centre, first + uint32_t(c), first + uint32_t(c) + 1);
    }
    Finish(*m, "cylinder");
    return m;
}

std::shared_ptr<Mesh> Primitives::Plane(int subdivisions) {
    subdivisions = std::clamp(subdivisions, 1, 256);
    auto m = std::make_shared<Mesh>();
    Grid(*m, subdivisions, subdivisions, [&](int c, int r, glm::vec3& p, glm::vec3& n) {
        p = glm::vec3(float(c) / float(subdivisions) - 0.5f, 0.f, float(r) / float(subdivisions) - 0.5f);
        n = glm::vec3(0.f, 1.f, 0.f);
    });
    Finish(*m, "plane");
    return m;
}

std::shared_ptr<Mesh> Primitives::Flag(float width, float height, float wave) {
    width = std::max(width, 0.01f);
    height = std::max(height, 0.01f);
    const int cols = 12;
    auto m = std::make_shared<Mesh>();
    // The wave grows with the distance from the pole, so the edge at x = 0 stays still. A quarter
    // of the way along, a wave of 0.08 gives 0.02.
    auto z = [&](float x) { return wave * std::sin(x / width * 2.f * kPi) * (x / width); };
    // The derivative of z by the product rule; it must change along with z or the lighting will
    // not match the folds.
    auto slope = [&](float x) {
        float t = x / width;
        return wave * (std::cos(t * 2.f * kPi) * 2.f * kPi * t + std::sin(t * 2.f * kPi)) / width;
    };
    // The cloth is laid down twice in the same place with opposite normals, so each side is lit
    // for itself.
    for (float side : {1.f, -1.f})
        Grid(*m, cols, 1, [&](int c, int r, glm::vec3& p, glm::vec3& n) {
            float x = float(c) / float(cols) * width;
            p = glm::vec3(x, (float(r) - 0.5f) * height, z(x));
            n = glm::normalize(glm::vec3(-slope(x), 0.f, 1.f)) * side;
        });
    Finish(*m, "flag");
    return m;
}

std::shared_ptr<Mesh> Primitives::Quad() {
    auto m = std::make_shared<Mesh>();
    Grid(*m, 1, 1, [&](int c, int r, glm::vec3& p, glm::vec3& n) {
        p = glm::vec3(float(c) - 0.5f, float(r) - 0.5f, 0.f);
        n = glm::vec3(0.f, 0.f, -1.f);
    });
    Finish(*m, "quad");
    return m;
}

bool Primitives::IsKnown(std::string_view name) {
    // Keep these names in step with Build: one added only there would build but be reported as
    // unknown.
    for (const char* n : {"box", "roundedBox", "sphere", "capsule", "cylinder", "plane", "flag", "quad"})
        if (name == n) return true;
    return false;
}

std::shared_ptr<Mesh> Primitives::Build(std::string_view name, const std::vector<float>& p) {
    // Counts arrive as floats and are rounded, not cut: 23.6 becomes 24. The shape functions then
    // clamp them.
    auto count = [&](size_t i, float d) { return static_cast<int>(std::lround(Param(p, i, d))); };
    if (name == "box") return Box();
    // Parameters go by position, so a size can only follow a radius and a segment count.
    if (name == "roundedBox")
        return RoundedBox(Param(p, 0, 0.12f), count(1, 3),
                          glm::vec3(Param(p, 2, 1.f), Param(p, 3, 1.f), Param(p, 4, 1.f)));
    if (name == "sphere") return Sphere(count(0, 24));
    if (name == "capsule") return Capsule(count(0, 24));
    if (name == "cylinder") return Cylinder(count(0, 24));
    if (name == "plane") return Plane(count(0, 1));
    if (name == "flag") return Flag(Param(p, 0, 1.f), Param(p, 1, 0.6f), Param(p, 2, 0.08f));
    if (name == "quad") return Quad();
    return nullptr;
}

} // namespace engine
