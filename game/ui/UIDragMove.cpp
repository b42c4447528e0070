/*
 * Makes a rect follow the pointer: the start of a drag fixes an offset, and each drag event adds
 * it to the pointer position before the rect is laid out again.
 */
#include "game/ui/UIDragMove.h"

#include "engine/core/Fields.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace TernGames {

void UIDragMove::Fields(engine::FieldVisitor& v) {
    v("m_isPrecision", m_isPrecision);
}

void UIDragMove::Start() {
    Rect();
}

engine::ui::RectTransform* UIDragMove::Rect() {
    if (!m_rt) m_rt.Reset(engine::ui::RectTransform::Of(GetGameObject()));
    return m_rt.Get();
}

void UIDragMove::OnBeginDrag(engine::ui::PointerEventData& e) {
    engine::ui::RectTransform* rt = Rect();
    if (!rt) return;
    m_offset = glm::vec3(0.f);
    // With the rect's origin at x 100 and a grab at 130 the offset is -30, so a pointer at 150
    // puts it at 120.
    if (m_isPrecision) m_offset = glm::vec3(rt->LocalToScreen(glm::vec2(0.f)) - e.position, 0.f);
    Place(e);
}

void UIDragMove::Place(engine::ui::PointerEventData& e) {
    engine::ui::RectTransform* rt = Rect();
    if (!rt || !rt->Resolved()) return;
    rt->anchoredPosition = rt->AnchoredPositionForScreenPoint(e.position + glm::vec2(m_offset));
    engine::ui::CanvasWalker::Relayout(*rt);
}

} // namespace TernGames
