/*
 * Supplies the base graphic's serialized fields, its rectangle lookup and the default hit test.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Graphic::Fields(FieldVisitor& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
}

RectTransform* Graphic::Rect() const {
    return RectTransform::Of(GetGameObject());
}

// Tests the whole screen rectangle, so transparent areas count as hits unless a subclass overrides
// this.
bool Graphic::HitTest(glm::vec2 screen, const RectTransform& rt) const {
    return rt.ScreenRect().Contains(screen);
}

} // namespace engine::ui
