/*
 * Turns an image's settings into triangles for the draw context. Populate takes one of three
 * routes: rings and near-circular ellipses go to the ring builder, a sliced rectangle whose sprite
 * is found goes to the border-aware builder, and everything else becomes an outline that a partial
 * fill may cut before it is drawn as a quad or convex shape. Drawing and hit testing both read the
 * RectTransform's screen rectangle, so they reflect its last resolve. The mesh is built in screen
 * pixels, which is why lengths in canvas units are scaled first.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteLibrary.h"
#include "engine/ui/UiDrawContext.h"
#include "engine/ui/UiMesh.h"

namespace engine::ui {
namespace {
// Stores an enum by name. The index into names is the enum's value, so each table must keep the
// order of its enum. A value outside the table is passed on as the first name, and when reading, a
// name that matches nothing leaves e as it was.
template <class E, size_t N>
void EnumField(FieldVisitor& v, const char* name, E& e, const char* const (&names)[N]) {
    std::string s = names[static_cast<size_t>(e) < N ? static_cast<size_t>(e) : 0];
    v(name, s);
    if (v.GetMode() != FieldVisitor::Mode::Read) return;
    for (size_t i = 0; i < N; ++i)
        if (s == names[i]) e = static_cast<E>(i);
}
constexpr const char* kTypes[] = {"Simple", "Sliced", "Filled"};
constexpr const char* kMethods[] = {"Horizontal", "Vertical", "Radial360"};
constexpr const char* kShapes[] = {"Rectangle", "RoundedRect", "Ellipse", "Ring"};
} // namespace

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("sprite", sprite);
    v("material", material);
    EnumField(v, "imageType", type, kTypes);
    EnumField(v, "fillMethod", fillMethod, kMethods);
    v("fillAmount", fillAmount);
    v("fillOrigin", fillOrigin);
    v("fillClockwise", fillClockwise);
    EnumField(v, "shape", shape, kShapes);
    v("cornerRadius", cornerRadius);
    v("ringWidth", ringWidth);
}

// NaN is replaced before clamping because its comparisons are all false, so std::clamp would hand
// it back unchanged.
void Image::SetFillAmount(float f) {
    fillAmount = std::clamp(std::isnan(f) ? 0.f : f, 0.f, 1.f);
}

// One canvas unit per sprite pixel. On false, out is left untouched, so callers must check the
// result before using it.
bool Image::PreferredSize(glm::vec2& out, float) const {
    const auto* s = sprite.empty() ? nullptr : SpriteLibrary::Find(sprite);
    if (!s) return false;
    out = glm::vec2(s->image.width, s->image.height);
    return true;
}

bool Image::HitTest(glm::vec2 screen, const RectTransform& rt) const {
    const UiRect r = rt.ScreenRect();
    if (!r.Contains(screen)) return false;
    if (shape != Shape::Ring && shape != Shape::Ellipse) return true;
    // Dividing by the half size turns the ellipse into a unit circle. In a 200 by 100 rectangle, a
    // point 50 right of and 25 above the centre becomes (0.5, 0.5), whose squared length 0.5 is a
    // hit. A ring's hole takes hits too.
    const glm::vec2 h = r.size * 0.5f;
    if (h.x <= 0 || h.y <= 0) return false;
    const glm::vec2 d = (screen - r.Center()) / h;
    return glm::dot(d, d) <= 1.f;
}

void Image::Populate(UiDrawContext& ctx, const RectTransform& rt, float groupAlpha) {
    const glm::vec4 c = DrawColor(groupAlpha);
    if (c.a <= 0.f) return;
    UiRect r = rt.ScreenRect();
    if (r.size.x <= 0 || r.size.y <= 0) return;
    UiDrawContext::TextureInfo tex;
    const SpriteLibrary::Sprite* sp = nullptr;
    if (!sprite.empty()) {
        sp = SpriteLibrary::Find(sprite);
        tex = ctx.Sprite(sprite);
    }
    // Converts the corner radius, ring width and borders to pixels; the absolute value keeps them
    // positive under a flipped scale.
    const float scale = std::abs(rt.ScreenScale().y);
    UiMesh mesh(r, c);
    const bool filled = type == Type::Filled;
    // fillAmount is a public field that can be set without SetFillAmount, so it is clamped again
    // here. Types other than Filled count as full.
    const float amount = filled ? std::clamp(fillAmount, 0.f, 1.f) : 1.f;
    if (amount <= 0.f) return;

    if (shape == Shape::Ring || (shape == Shape::Ellipse && std::abs(r.size.x - r.size.y) < 0.5f)) {
        const float outer = std::min(r.size.x, r.size.y) * 0.5f;
        // A ringWidth of 10 at scale 2 in a 100 pixel square gives radii 50 and 30. A width beyond
        // the outer radius stops at 0 and fills the disc, which is also how a circle is drawn.
        const float inner = shape == Shape::Ring ? std::max(0.f, outer - ringWidth * scale) : 0.f;
        float start = 90.f, sweep = 360.f;
        if (filled && fillMethod == FillMethod::Radial360) {
            // Origins run bottom, right, top, left.
            const float origins[4] = {270.f, 0.f, 90.f, 180.f};
            // The remainder of a negative int is negative in C++, so 4 is added and the remainder
            // taken again: origin -1 becomes 3, the left side.
            start = origins[((fillOrigin % 4) + 4) % 4];
            // Angles grow counter-clockwise, so a clockwise quarter fill is a sweep of -90
            // degrees.
            sweep = (fillClockwise ? -360.f : 360.f) * amount;
        }
        mesh.Ring(r.Center(), outer, inner, start, sweep);
        ctx.Triangles(tex.id, mesh.Vertices());
        return;
    }

    if (type == Type::Sliced && sp && shape == Shape::Rectangle) {
        const glm::vec4 b = sp->border;
        const float w = static_cast<float>(std::max(1, sp->image.width));
        const float h = static_cast<float>(std::max(1, sp->image.height));
        // The same border is given in screen pixels and as fractions of the image: 16 pixels of a
        // 64 pixel wide image is 0.25. Left and right divide by the width, the other two by the
        // height, and the minimum of 1 above prevents division by zero.
        mesh.Sliced(b * scale, glm::vec4(b.x / w, b.y / h, b.z / w, b.w / h));
        ctx.Triangles(tex.id, mesh.Vertices());
        return;
    }

    std::vector<glm::vec2> outline;
    bool curved = false;
    switch (shape) {
    case Shape::RoundedRect:
        outline = UiMesh::RoundedRectOutline(r, cornerRadius * scale);
        // A radius under half a pixel counts as straight, which lets a four-point outline take the
        // quad route below.
        curved = cornerRadius * scale >= 0.5f;
        break;
    case Shape::Ellipse:
        outline = UiMesh::EllipseOutline(r);
        curved = true;
        break;
    default:
        outline = UiMesh::RectOutline(r);
        break;
    }
    if (filled && amount < 1.f) {
        if (fillMethod == FillMethod::Radial360) {
            const float origins[4] = {270.f, 0.f, 90.f, 180.f};
            mesh.RadialConvex(outline, origins[((fillOrigin % 4) + 4) % 4],
                              (fillClockwise ? -360.f : 360.f) * amount);
            ctx.Triangles(tex.id, mesh.Vertices());
            return;
        }
        const int axis = fillMethod == FillMethod::Vertical ? 1 : 0;
        const bool fromMin = fillOrigin == 0;
        // With min 100, size 200 and amount 0.25 the cut is at 150 from the near side, or at 250
        // from the far side. Any origin other than 0 counts as the far side.
        const float limit =
            fromMin ? r.min[axis] + r.size[axis] * amount : r.Max()[axis] - r.size[axis] * amount;
        outline = UiMesh::ClipAxis(outline, axis, limit, fromMin);
    }
    if (!curved && outline.size() == 4) {
        // Axis-aligned rectangles need no feather.
        glm::vec2 lo = outline[0], hi = outline[0];
        // Taking the bounds of all four points makes the quad independent of the order in which
        // the outline lists its corners.
        for (auto& p : outline)
            lo = glm::min(lo, p), hi = glm::max(hi, p);
        mesh.Quad(UiRect{lo, hi - lo});
    } else {
        mesh.Convex(outline, curved);
    }
    ctx.Triangles(tex.id, mesh.Vertices());
}

} // namespace engine::ui
