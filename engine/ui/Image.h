#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

// A coloured rectangle, a shape or a sprite, optionally partly filled (progress bars, countdown rings).
// Shapes are drawn as geometry, so screens need no bitmaps: a rounded rectangle (cornerRadius in
// canvas units), an ellipse, or a ring (ringWidth thick). A fill shows the part from fillOrigin up to
// fillAmount: horizontally (origin 0 left, 1 right), vertically (0 bottom, 1 top) or around the centre
// (origin 0 bottom, 1 right, 2 top, 3 left; clockwise by default).
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    enum class Shape { Rectangle, RoundedRect, Ellipse, Ring };

    void Fields(FieldVisitor& v) override;
    void Populate(UiDrawContext& ctx, const RectTransform& rt, float groupAlpha) override;
    bool HitTest(glm::vec2 screen, const RectTransform& rt) const override;
    bool PreferredSize(glm::vec2& out, float width) const override;

    std::string sprite;
    std::string material; // "" is the default look; SetGray-style effects name others
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.f;
    int fillOrigin = 0;
    bool fillClockwise = true;
    Shape shape = Shape::Rectangle;
    float cornerRadius = 0.f;
    float ringWidth = 10.f;

    float GetFillAmount() const { return fillAmount; }
    void SetFillAmount(float f);
    void SetSprite(const std::string& name) { sprite = name; }
};

} // namespace engine::ui
