/*
 * Turns rectangles, convex outlines and ring segments into a flat triangle list with a position,
 * texture coordinate and colour per vertex. The static builders give outlines counter-clockwise,
 * ClipAxis can cut one, and Convex or RadialConvex then makes it into triangles; Ring, Quad and
 * Sliced need no outline. Shapes append to one vertex list that nothing here clears, so several
 * calls build up one mesh. Quad uses texture coordinates handed to it, while triangles made
 * through Tri derive theirs from their position in the mesh's rectangle.
 */
#include "engine/ui/UiMesh.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {
namespace {
constexpr float kPi = 3.14159265358979f;
float Rad(float deg) {
    return deg * kPi / 180.f;
}
float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}
} // namespace

// Screen y runs up but v runs down, so the rectangle's bottom maps to m_uv.w and its top to
// m_uv.y. Points outside the rectangle, such as feather vertices, extrapolate. A zero side is
// replaced by 1 to avoid dividing by zero.
glm::vec2 UiMesh::UvAt(glm::vec2 p) const {
    const glm::vec2 s(m_rect.size.x == 0.f ? 1.f : m_rect.size.x, m_rect.size.y == 0.f ? 1.f : m_rect.size.y);
    const glm::vec2 t = (p - m_rect.min) / s;
    return {m_uv.x + (m_uv.z - m_uv.x) * t.x, m_uv.w + (m_uv.y - m_uv.w) * t.y};
}

// The lower-left corner yields (u0, v1) and the upper-right (u1, v0), so the parts are reordered
// into the (u0, v0, u1, v1) form that Quad expects.
glm::vec4 UiMesh::UvOf(const UiRect& r) const {
    const glm::vec2 a = UvAt(r.min), b = UvAt(r.Max());
    return {a.x, b.y, b.x, a.y};
}

void UiMesh::Push(glm::vec2 p, float alpha) {
    Vertex v;
    v.position = p;
    v.uv = UvAt(p);
    v.color = m_color;
    v.color.a *= alpha;
    m_vertices.push_back(v);
}

void UiMesh::Tri(glm::vec2 a, float aa, glm::vec2 b, float ab, glm::vec2 c, float ac) {
    Push(a, aa);
    Push(b, ab);
    Push(c, ac);
}

void UiMesh::Quad(const UiRect& r, const glm::vec4& uv) {
    // Empty cells are dropped here, which lets Sliced pass all nine of its cells without checking
    // them.
    if (r.size.x <= 0.f || r.size.y <= 0.f) return;
    const glm::vec2 p0 = r.min, p2 = r.Max(), p1{p2.x, p0.y}, p3{p0.x, p2.y};
    auto push = [&](glm::vec2 p, glm::vec2 t) {
        Vertex v;
        v.position = p;
        v.uv = t;
        v.color = m_color;
        m_vertices.push_back(v);
    };
    // uv's v runs down the image: the rectangle's top (p3, p2) shows v0.
    const glm::vec2 t0{uv.x, uv.w}, t1{uv.z, uv.w}, t2{uv.z, uv.y}, t3{uv.x, uv.y};
    push(p0, t0), push(p1, t1), push(p2, t2);
    push(p0, t0), push(p2, t2), push(p3, t3);
}

void UiMesh::Convex(const std::vector<glm::vec2>& rawOutline, bool feather) {
    // Points that repeat (a pill's half-circle ends meet its straight sides at one point) would give the
    // feather a corner without a direction: drop them.
    std::vector<glm::vec2> outline;
    outline.reserve(rawOutline.size());
    for (const glm::vec2& p : rawOutline)
        if (outline.empty() || glm::length(p - outline.back()) > 1e-3f) outline.push_back(p);
    // The loop above compares only neighbours in list order; this one removes trailing points that
    // coincide with the first, since the outline closes on itself.
    while (outline.size() > 1 && glm::length(outline.front() - outline.back()) <= 1e-3f)
        outline.pop_back();
    const size_t n = outline.size();
    if (n < 3) return;
    // Fans go out from the centre: no long slivers from one corner, whose shared edges show as a faint
    // line through translucent shapes.
    glm::vec2 centre(0.f);
    for (const glm::vec2& p : outline)
        centre += p;
    centre /= static_cast<float>(n);
    if (!feather) {
        for (size_t i = 0; i < n; ++i)
            Tri(centre, 1, outline[i], 1, outline[(i + 1) % n], 1);
        return;
    }
    // Each vertex moves half a pixel in and out along its corner's normal; alpha fades across.
    std::vector<glm::vec2> in(n), out(n);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 prev = outline[(i + n - 1) % n], cur = outline[i], next = outline[(i + 1) % n];
        glm::vec2 e0 = cur - prev, e1 = next - cur;
        const float l0 = glm::length(e0), l1 = glm::length(e1);
        e0 = l0 > 1e-6f ? e0 / l0 : e1 / std::max(l1, 1e-6f);
        e1 = l1 > 1e-6f ? e1 / l1 : e0;
        // For a counter-clockwise outline this turn points outwards: a bottom edge running along
        // (1, 0) gets the normal (0, -1). A clockwise outline would swap the inner and outer rims.
        const glm::vec2 n0{e0.y, -e0.x}, n1{e1.y, -e1.x};
        glm::vec2 nm = n0 + n1;
        const float len = glm::length(nm);
        nm = len > 1e-6f ? nm / len : n0;
        // Dividing by this cosine moves both adjoining edges by half a pixel, not just the corner.
        // At a square corner it is about 0.707, so the vertex moves about 0.707 pixels diagonally.
        // The floor of 0.25 limits the move to 2 pixels at sharp corners.
        const float cosHalf = std::max(0.25f, glm::dot(nm, n0));
        in[i] = cur - nm * (0.5f / cosHalf);
        out[i] = cur + nm * (0.5f / cosHalf);
    }
    for (size_t i = 0; i < n; ++i)
        Tri(centre, 1, in[i], 1, in[(i + 1) % n], 1);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        Tri(in[i], 1, out[i], 0, out[j], 0);
        Tri(in[i], 1, out[j], 0, in[j], 1);
    }
}

void UiMesh::RadialConvex(const std::vector<glm::vec2>& outline, float startDeg, float sweepDeg) {
    if (outline.size() < 3 || sweepDeg == 0.f) return;
    // A full turn needs no ray casting, so the whole outline goes to Convex, which fans from the
    // average of the points instead of the rectangle's centre.
    if (std::abs(sweepDeg) >= 360.f) return Convex(outline);
    const glm::vec2 c = m_rect.Center();
    // Where a ray from the centre leaves the outline.
    auto hit = [&](float deg) {
        const glm::vec2 d{std::cos(Rad(deg)), std::sin(Rad(deg))};
        float best = 0.f;
        for (size_t i = 0; i < outline.size(); ++i) {
            const glm::vec2 a = outline[i] - c, b = outline[(i + 1) % outline.size()] - c;
            const glm::vec2 e = b - a;
            const float den = Cross(d, e);
            if (std::abs(den) < 1e-9f) continue;
            // Solves c + d*t = c + a + e*u, with t the distance along the ray and u the place on
            // the edge. The small slack on u keeps a ray through a corner from slipping between
            // two edges. Parallel and zero-length edges were skipped above because den is zero.
            const float t = Cross(a, e) / den, u = Cross(a, d) / den;
            if (t >= 0.f && u >= -1e-4f && u <= 1.f + 1e-4f) best = std::max(best, t);
        }
        return c + d * best;
    };
    const float maxR = std::max(m_rect.size.x, m_rect.size.y) * 0.5f;
    const int steps = std::max(8, ArcSegments(maxR, std::abs(sweepDeg)));
    glm::vec2 prev = hit(startDeg);
    for (int i = 1; i <= steps; ++i) {
        const glm::vec2 p = hit(startDeg + sweepDeg * static_cast<float>(i) / steps);
        // A negative sweep visits the points clockwise, so the last two are swapped to keep the
        // same winding as a positive one.
        if (sweepDeg > 0)
            Tri(c, 1, prev, 1, p, 1);
        else
            Tri(c, 1, p, 1, prev, 1);
        prev = p;
    }
}

void UiMesh::Ring(glm::vec2 center, float outer, float inner, float startDeg, float sweepDeg) {
    if (outer <= 0.f || sweepDeg == 0.f) return;
    sweepDeg = std::clamp(sweepDeg, -360.f, 360.f);
    inner = std::clamp(inner, 0.f, outer);
    const int steps = ArcSegments(outer + 0.5f, std::abs(sweepDeg));
    // Radii from inside out with their alpha: a feathered inner edge (unless a disc) and outer edge.
    std::vector<std::pair<float, float>> radii;
    if (inner > 0.5f) {
        radii.push_back({inner - 0.5f, 0.f});
        radii.push_back({inner + 0.5f, 1.f});
    } else {
        radii.push_back({0.f, 1.f});
    }
    // The max keeps radii from running backwards in rings thinner than a pixel. With outer 10 and
    // inner 9.5 the list is 9, 10, 10, 10.5, and the empty middle band is skipped in the loop
    // below.
    radii.push_back({std::max(outer - 0.5f, radii.back().first), 1.f});
    radii.push_back({outer + 0.5f, 0.f});
    for (int i = 0; i < steps; ++i) {
        const float a0 = Rad(startDeg + sweepDeg * static_cast<float>(i) / steps);
        const float a1 = Rad(startDeg + sweepDeg * static_cast<float>(i + 1) / steps);
        glm::vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
        if (sweepDeg < 0) std::swap(d0, d1);
        for (size_t k = 0; k + 1 < radii.size(); ++k) {
            const auto [r0, al0] = radii[k];
            const auto [r1, al1] = radii[k + 1];
            if (r1 <= r0) continue;
            const glm::vec2 p10 = center + d0 * r1, p11 = center + d1 * r1;
            // At radius zero both inner corners fall on the centre, so one triangle replaces the
            // usual two.
            if (r0 <= 0.f) {
                Tri(center, al0, p10, al1, p11, al1);
                continue;
            }
            const glm::vec2 p00 = center + d0 * r0, p01 = center + d1 * r0;
            Tri(p00, al0, p10, al1, p11, al1);
            Tri(p00, al0, p11, al1, p01, al0);
        }
    }
}

void UiMesh::Sliced(const glm::vec4& border, const glm::vec4& uvBorder) {
    const UiRect& r = m_rect;
    // Borders larger than the rectangle shrink in proportion so the corners meet.
    glm::vec4 b = border;
    // Borders of 30 and 30 in a width of 40 scale by 2/3 to 20 each, leaving a middle column of
    // zero width that Quad drops. Only the screen borders shrink; uvBorder stays as given, so the
    // corners still show their whole part of the texture.
    const float sx = b.x + b.z > r.size.x && b.x + b.z > 0 ? r.size.x / (b.x + b.z) : 1.f;
    const float sy = b.y + b.w > r.size.y && b.y + b.w > 0 ? r.size.y / (b.y + b.w) : 1.f;
    b.x *= sx, b.z *= sx, b.y *= sy, b.w *= sy;
    const float xs[4] = {r.min.x, r.min.x + b.x, r.Max().x - b.z, r.Max().x};
    const float ys[4] = {r.min.y, r.min.y + b.y, r.Max().y - b.w, r.Max().y};
    const float us[4] = {m_uv.x, m_uv.x + uvBorder.x, m_uv.z - uvBorder.z, m_uv.z};
    // v runs down: the bottom row of the rectangle is the texture's last rows.
    const float vs[4] = {m_uv.w, m_uv.w - uvBorder.y, m_uv.y + uvBorder.w, m_uv.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const UiRect cell{{xs[i], ys[j]}, {xs[i + 1] - xs[i], ys[j + 1] - ys[j]}};
            Quad(cell, glm::vec4(us[i], vs[j + 1], us[i + 1], vs[j]));
        }
}

std::vector<glm::vec2> UiMesh::RectOutline(const UiRect& r) {
    return {r.min, {r.Max().x, r.min.y}, r.Max(), {r.min.x, r.Max().y}};
}

std::vector<glm::vec2> UiMesh::RoundedRectOutline(const UiRect& r, float radius) {
    radius = std::clamp(radius, 0.f, std::min(r.size.x, r.size.y) * 0.5f);
    if (radius < 0.5f) return RectOutline(r);
    const int seg = std::max(2, ArcSegments(radius, 90.f));
    std::vector<glm::vec2> out;
    // The centres start at the lower right and go counter-clockwise, matching the base angles -90,
    // 0, 90 and 180 below. Changing one order without the other would make the outline cross
    // itself.
    const glm::vec2 centres[4] = {{r.Max().x - radius, r.min.y + radius},
                                  {r.Max().x - radius, r.Max().y - radius},
                                  {r.min.x + radius, r.Max().y - radius},
                                  {r.min.x + radius, r.min.y + radius}};
    for (int c = 0; c < 4; ++c) {
        const float base = -90.f + 90.f * c;
        for (int i = 0; i <= seg; ++i) {
            const float a = Rad(base + 90.f * static_cast<float>(i) / seg);
            out.push_back(centres[c] + glm::vec2(std::cos(a), std::sin(a)) * radius);
        }
    }
    return out;
}

std::vector<glm::vec2> UiMesh::EllipseOutline(const UiRect& r) {
    const glm::vec2 c = r.Center(), h = r.size * 0.5f;
    // The longer half-axis sets the count for the whole ellipse. An empty rectangle gives a single
    // point, which Convex and RadialConvex reject.
    const int seg = ArcSegments(std::max(h.x, h.y), 360.f);
    std::vector<glm::vec2> out;
    for (int i = 0; i < seg; ++i) {
        const float a = Rad(360.f * static_cast<float>(i) / seg);
        out.push_back(c + glm::vec2(std::cos(a) * h.x, std::sin(a) * h.y));
    }
    return out;
}

std::vector<glm::vec2> UiMesh::ClipAxis(const std::vector<glm::vec2>& poly, int axis, float limit,
                                        bool keepBelow) {
    std::vector<glm::vec2> out;
    const size_t n = poly.size();
    auto inside = [&](glm::vec2 p) { return keepBelow ? p[axis] <= limit : p[axis] >= limit; };
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 a = poly[i], b = poly[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            // The two ends lie on different sides of the limit, so the divisor cannot be zero. An
            // edge from 0 to 10 cut at 4 gives t = 0.4. A corner exactly on the limit counts as
            // inside and may come out twice; Convex removes such repeats.
            const float t = (limit - a[axis]) / (b[axis] - a[axis]);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

int UiMesh::ArcSegments(float radius, float sweepDeg) {
    if (radius <= 0.f) return 1;
    // Chord error r(1 - cos(θ/2)) <= 0.2 px.
    const float err = std::min(0.2f / radius, 1.f);
    const float step = 2.f * std::acos(1.f - err);
    const int n = static_cast<int>(std::ceil(Rad(sweepDeg) / std::max(step, 1e-3f)));
    return std::clamp(n, 3, 512);
}

} // namespace engine::ui
