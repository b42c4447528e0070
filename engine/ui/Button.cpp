/*
 * Sends clicks and submits alike through Press, which invokes onClick only while active, enabled
 * and interactable.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Graphic.h"

namespace engine::ui {

void Button::Press() {
    if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}
void Button::OnPointerClick(PointerEventData&) {
    Press();
}
void Button::OnSubmit(BaseEventData&) {
    Press();
}

} // namespace engine::ui
