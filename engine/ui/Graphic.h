#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

class RectTransform;
class UiDrawContext;

// Something the canvas draws in its object's rectangle, and a pointer target (raycastTarget).
class Graphic : public Component {
public:
    void Fields(FieldVisitor& v) override;

    glm::vec4 color{1.f};
    bool raycastTarget = true;

    glm::vec4 GetColor() const { return color; }
    void SetColor(const glm::vec4& c) { color = c; }
    // Multiplies the colour: what buttons change on hover and press, so the designed colour stays.
    void SetTint(const glm::vec4& t) { m_tint = t; }
    const glm::vec4& Tint() const { return m_tint; }
    glm::vec4 DrawColor(float groupAlpha) const {
        glm::vec4 c = color * m_tint;
        c.a *= groupAlpha;
        return c;
    }

    RectTransform* Rect() const;
    virtual void Populate(UiDrawContext& ctx, const RectTransform& rt, float groupAlpha) = 0;
    // A screen point inside the graphic (rectangles by default).
    virtual bool HitTest(glm::vec2 screen, const RectTransform& rt) const;
    // The size the graphic would like, in canvas units, for layouts and size fitting; false when it has
    // no preference. `width` is the width it will get (wrapped text needs it for its height).
    virtual bool PreferredSize(glm::vec2& out, float width) const {
        (void)out;
        (void)width;
        return false;
    }

    // A graphic that draws at a sorting layer and order of its own, rather than its canvas's, says so
    // here (particle effects shown in the interface).
    virtual bool SortingOverride(int& layerIndex, int& order) const {
        (void)layerIndex;
        (void)order;
        return false;
    }

private:
    glm::vec4 m_tint{1.f};
};

} // namespace engine::ui
