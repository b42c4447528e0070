/*
 * Measures a label for layout, reports when its drawn look changes, and draws it as one textured
 * quad. PreferredSize and Populate both take their style from StyleAt at the label's screen scale,
 * so measured and drawn text agree. Measuring goes straight to Backend, while drawing asks the
 * UiDrawContext for a texture. CheckGeometry keeps a snapshot of the last state to compare
 * against.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <utility>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/ApproxTextBackend.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawContext.h"
#include "engine/ui/UiMesh.h"

namespace engine::ui {
namespace {
ITextBackend* g_backend = nullptr;
constexpr const char* kAnchors[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
} // namespace

ITextBackend* Text::SetBackend(ITextBackend* backend) {
    return std::exchange(g_backend, backend);
}

ITextBackend& Text::Backend() {
    if (World* w = World::Current())
        if (ITextBackend* own = w->FindService<ITextBackend>()) return *own;
    static ApproxTextBackend approx;
    return g_backend ? *g_backend : approx;
}

void Text::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("text", text);
    v("fontSize", fontSize);
    std::string a = kAnchors[static_cast<int>(alignment)];
    v("alignment", a);
    // Alignment travels as its name; a name not in kAnchors leaves the current value alone.
    if (v.GetMode() == FieldVisitor::Mode::Read)
        for (int i = 0; i < 9; ++i)
            if (a == kAnchors[i]) alignment = static_cast<TextAnchor>(i);
    v("wrap", wrap);
    v("font", font);
    v("bold", bold);
    v("lineSpacing", lineSpacing);
}

int Text::Column() const {
    // The enum runs in rows of three: MiddleRight is 5, and 5 % 3 is column 2, which mirroring
    // turns into 0.
    const int col = static_cast<int>(alignment) % 3;
    const RectTransform* rt = GetComponent<RectTransform>();
    return rt && rt->Mirrored() ? 2 - col : col;
}

TextStyle Text::StyleAt(float pixelsPerUnit) const {
    TextStyle s;
    s.family = font;
    // 32 units at a scale of 1.5 make 48 pixels; tiny scales still get one pixel.
    s.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * pixelsPerUnit)));
    s.bold = bold;
    s.horizontal = Column();
    s.lineSpacing = lineSpacing;
    return s;
}

bool Text::PreferredSize(glm::vec2& out, float width) const {
    const RectTransform* rt = GetComponent<RectTransform>();
    // Before the rectangle is resolved there is no scale to use, so one pixel per unit is assumed.
    const float k = rt && rt->Resolved() ? std::abs(rt->ScreenScale().y) : 1.f;
    const float ppu = k > 0.f ? k : 1.f;
    const float wrapPx = wrap && width > 0.f ? width * ppu : 0.f;
    out = Backend().Measure(text, StyleAt(ppu), wrapPx) / ppu;
    return true;
}

void Text::CheckGeometry() {
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt || !rt->Resolved()) return;
    // Compared field by field, so an unchanged label costs no copy.
    const float scale = std::abs(rt->ScreenScale().y);
    // Floored as in Populate, so a width change within the same pixel doesn't count as a rebuild.
    const float wrapWidth = wrap ? std::floor(rt->ScreenRect().size.x) : 0.f;
    if (m_drawn.valid && m_drawn.text == text && m_drawn.fontSize == fontSize &&
        m_drawn.lineSpacing == lineSpacing && m_drawn.scale == scale && m_drawn.wrapWidth == wrapWidth &&
        m_drawn.font == font && m_drawn.bold == bold && m_drawn.wrap == wrap)
        return;
    // Stored before the callbacks run, so one that leads back here with nothing new returns early.
    m_drawn = {text, fontSize, lineSpacing, scale, wrapWidth, font, bold, wrap, true};
    onGeometryRebuilt.Invoke();
}

void Text::Populate(UiDrawContext& ctx, const RectTransform& rt, float groupAlpha) {
    if (text.empty()) return;
    const glm::vec4 c = DrawColor(groupAlpha);
    if (c.a <= 0.f) return;
    const UiRect r = rt.ScreenRect();
    const float ppu = std::abs(rt.ScreenScale().y);
    const TextStyle style = StyleAt(ppu > 0.f ? ppu : 1.f);
    const float wrapPx = wrap ? std::floor(r.size.x) : 0.f;
    const auto tex = ctx.Text(text, style, wrapPx);
    if (tex.size.x <= 0 || tex.size.y <= 0) return;
    const int col = Column(), row = static_cast<int>(alignment) / 3;
    const glm::vec2 size(tex.size);
    glm::vec2 at;
    // A 50 pixel texture centred in a rectangle from 100 to 300 starts at 100 + 75 = 175.
    at.x = col == 0 ? r.min.x : col == 1 ? r.min.x + (r.size.x - size.x) * 0.5f : r.Max().x - size.x;
    // y points up, so the upper row is measured from Max().y.
    at.y = row == 0 ? r.Max().y - size.y : row == 1 ? r.min.y + (r.size.y - size.y) * 0.5f : r.min.y;
    // Whole pixels: a texel per pixel keeps the glyphs crisp.
    at = glm::floor(at + 0.5f);
    const UiRect q{at, size};
    UiMesh mesh(q, c);
    mesh.Quad(q, glm::vec4(0.f, 0.f, 1.f, 1.f));
    ctx.Triangles(tex.id, mesh.Vertices());
}

} // namespace engine::ui
