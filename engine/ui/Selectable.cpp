/*
 * Folds pointer events into a hover and a pressed flag, then has Refresh turn the flags and
 * interactability into one tint. Pointer handlers change the flags first and call Refresh last, so
 * the tint follows the new state.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

void Selectable::Fields(FieldVisitor& v) {
    v("interactable", interactable);
    v("targetGraphic", targetGraphic);
    v("normalColor", normalColor);
    v("highlightedColor", highlightedColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
}

void Selectable::Start() {
    Refresh();
}

void Selectable::OnDisable() {
    // Cleared here so that the object doesn't come back highlighted or pressed when enabled again.
    m_hover = m_pressed = false;
    Refresh();
}

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::InteractableOf(GetGameObject());
}

void Selectable::SetInteractable(bool on) {
    interactable = on;
    Refresh();
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::Refresh() {
    Graphic* g = TargetGraphic();
    if (!g) return;
    // First match wins: a pressed object under the pointer shows pressedColor, and a disabled one
    // disabledColor whatever its flags.
    if (!IsInteractable())
        g->SetTint(disabledColor);
    else if (m_pressed)
        g->SetTint(pressedColor);
    else if (m_hover)
        g->SetTint(highlightedColor);
    else
        g->SetTint(normalColor);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_hover = true;
    Refresh();
}
void Selectable::OnPointerExit(PointerEventData&) {
    m_hover = false;
    Refresh();
}
void Selectable::OnPointerDown(PointerEventData&) {
    m_pressed = IsInteractable();
    Refresh();
}
void Selectable::OnPointerUp(PointerEventData&) {
    m_pressed = false;
    Refresh();
}

} // namespace engine::ui
