#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventHandlers.h"

namespace TernGames {

// A button that gives under the finger: it shrinks a little while pressed and springs back when let go.
// Put it on the object that takes the click, so the press and the click land on the same object.
class PressScale : public engine::Component,
                   public engine::ui::IPointerDownHandler,
                   public engine::ui::IPointerUpHandler {
public:
    PressScale() = default;
    PressScale(const PressScale& o) : Component(o), pressedScale(o.pressedScale) {}

    float pressedScale = 0.95f;

    void Fields(engine::FieldVisitor& v) override;
    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;
    void OnDisable() override;

private:
    void ScaleTo(float scale, float duration);
    engine::Tween m_tween;
};

} // namespace TernGames
