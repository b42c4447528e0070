/*
 * Shrinks an object while it is pressed and restores it on release, through one tween at a time.
 * Disabling the object drops the tween and resets the scale at once.
 */
#include "game/ui/PressScale.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace TernGames {

void PressScale::Fields(engine::FieldVisitor& v) {
    v("pressedScale", pressedScale);
}

void PressScale::OnPointerDown(engine::ui::PointerEventData& /*e*/) {
    ScaleTo(pressedScale, 0.06f);
}

void PressScale::OnPointerUp(engine::ui::PointerEventData& /*e*/) {
    ScaleTo(1.f, 0.12f);
}

void PressScale::OnDisable() {
    // A button hidden while held must not come back shrunk.
    m_tween.Kill();
    GetTransform().SetLocalScale(glm::vec3(1.f));
}

void PressScale::ScaleTo(float scale, float duration) {
    // The old tween must go first, or on a quick tap shrinking and growing would both drive the
    // scale.
    m_tween.Kill();
    // Unscaled time keeps the button responsive when game time is slowed or stopped.
    m_tween = engine::TweenManager::Of(GetWorld())
                  .Scale(GetTransform(), glm::vec3(scale, scale, 1.f), duration)
                  .SetEase(engine::Ease::OutQuad)
                  .SetUnscaled();
}

} // namespace TernGames
