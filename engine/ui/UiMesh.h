#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Overlay.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

// Builds overlay triangles for UI shapes in screen pixels. Curved and slanted edges get a one-pixel
// feather, so shapes stay smooth without multisampling. Texture coordinates map `uvRect` (u0, v0, u1,
// v1; v 0 at the image's top) over `rect`, so any shape can carry a sprite.
class UiMesh {
public:
    using Vertex = Overlay::Vertex;

    UiMesh(const UiRect& rect, const glm::vec4& color, const glm::vec4& uvRect = {0.f, 0.f, 1.f, 1.f})
        : m_rect(rect), m_color(color), m_uv(uvRect) {}

    std::vector<Vertex>& Vertices() { return m_vertices; }

    void Quad(const UiRect& r, const glm::vec4& uv);
    void Quad(const UiRect& r) { Quad(r, UvOf(r)); }
    // A convex polygon given counter-clockwise; feathered edges when `feather`.
    void Convex(const std::vector<glm::vec2>& outline, bool feather = true);
    // The part of a convex outline swept from `startDeg` (0 along +x, counter-clockwise) by `sweepDeg`
    // (negative: clockwise), as a fan from the centre of the mesh's rectangle.
    void RadialConvex(const std::vector<glm::vec2>& outline, float startDeg, float sweepDeg);
    // An annulus (inner radius 0: a disc) swept the same way around `center`.
    void Ring(glm::vec2 center, float outer, float inner, float startDeg, float sweepDeg);
    // Nine-slice: corners keep their pixel size, edges and middle stretch. Borders in pixels (left,
    // bottom, right, top) on screen and the matching fractions of the texture.
    void Sliced(const glm::vec4& border, const glm::vec4& uvBorder);

    static std::vector<glm::vec2> RectOutline(const UiRect& r);
    static std::vector<glm::vec2> RoundedRectOutline(const UiRect& r, float radius);
    static std::vector<glm::vec2> EllipseOutline(const UiRect& r);
    // Keeps the part of a convex polygon with x <= limit (keepBelow) or x >= limit, along `axis`.
    static std::vector<glm::vec2> ClipAxis(const std::vector<glm::vec2>& poly, int axis, float limit,
                                           bool keepBelow);
    // Segments for an arc of this radius and sweep: fine enough that the chord error stays under a
    // fifth of a pixel.
    static int ArcSegments(float radius, float sweepDeg);

private:
    glm::vec2 UvAt(glm::vec2 p) const;
    glm::vec4 UvOf(const UiRect& r) const;
    void Push(glm::vec2 p, float alpha);
    void Tri(glm::vec2 a, float aa, glm::vec2 b, float ab, glm::vec2 c, float ac);

    UiRect m_rect;
    glm::vec4 m_color;
    glm::vec4 m_uv;
    std::vector<Vertex> m_vertices;
};

} // namespace engine::ui
