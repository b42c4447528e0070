/*
 * Derives each UI rectangle and its mapping to screen pixels from anchors, pivot, offset and size.
 * Resolve stores the parent's rectangle and mapping, then computes m_rect around the pivot plus
 * m_offset and m_scale, which the conversion methods read. Changed fields therefore show only
 * after another resolve. Parents must be resolved before their children, because mirroring is
 * inherited from the parent's own last resolve.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace engine::ui {

void RectTransform::Fields(FieldVisitor& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
    v("mirrorChildren", mirrorChildren);
}

void RectTransform::Stretch() {
    anchorMin = glm::vec2(0.f);
    anchorMax = glm::vec2(1.f);
    anchoredPosition = glm::vec2(0.f);
    sizeDelta = glm::vec2(0.f);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const int a = axis == 0 ? 0 : 1;
    // The size is the anchors' span plus sizeDelta: for a width of 200 with anchors 0 and 1 in a
    // 300 wide parent, sizeDelta becomes -100.
    const float span = (anchorMax[a] - anchorMin[a]) * m_parentRect.size[a];
    sizeDelta[a] = size - span;
    // Only this rectangle is redone; its children keep their old mapping until they are resolved
    // themselves.
    if (m_resolved) Resolve(m_parentRect, m_parentOffset, m_parentScale);
}

UiRect RectTransform::ScreenRect() const {
    // A negative scale swaps the mapped corners, so the minimum and absolute size are taken
    // afterwards.
    const glm::vec2 a = LocalToScreen(m_rect.min);
    const glm::vec2 b = LocalToScreen(m_rect.Max());
    return UiRect{glm::min(a, b), glm::abs(b - a)};
}

glm::vec2 RectTransform::ScreenToLocal(glm::vec2 screen) const {
    // A zero scale is replaced by 1 to avoid dividing by zero.
    const glm::vec2 s(m_scale.x == 0.f ? 1.f : m_scale.x, m_scale.y == 0.f ? 1.f : m_scale.y);
    return (screen - m_offset) / s;
}

glm::vec2 RectTransform::AnchoredPositionForScreenPoint(glm::vec2 screen) const {
    const glm::vec2 s(m_parentScale.x == 0.f ? 1.f : m_parentScale.x,
                      m_parentScale.y == 0.f ? 1.f : m_parentScale.y);
    const glm::vec2 inParent = (screen - m_parentOffset) / s;
    const Placement p = Placed();
    const glm::vec2 aMin = m_parentRect.min + p.anchorMin * m_parentRect.size;
    const glm::vec2 aMax = m_parentRect.min + p.anchorMax * m_parentRect.size;
    // Reverses the pivot calculation in Resolve: once the parent's mapping is undone, what remains
    // beyond the anchor reference point is the offset. Its x is negated when mirrored because
    // Placed will negate it again.
    glm::vec2 at = inParent - (aMin + (aMax - aMin) * p.pivot);
    if (m_mirrored) at.x = -at.x;
    return at;
}

RectTransform::Placement RectTransform::Placed() const {
    Placement p{anchorMin, anchorMax, pivot, anchoredPosition};
    if (m_mirrored) {
        // Reflection swaps the two anchors so the minimum stays below the maximum: 0.1 to 0.4
        // becomes 0.6 to 0.9.
        p.anchorMin.x = 1.f - anchorMax.x;
        p.anchorMax.x = 1.f - anchorMin.x;
        p.pivot.x = 1.f - pivot.x;
        p.anchoredPosition.x = -anchoredPosition.x;
    }
    return p;
}

void RectTransform::Resolve(const UiRect& parentRect, glm::vec2 parentOffset, glm::vec2 parentScale) {
    m_parentRect = parentRect;
    m_parentOffset = parentOffset;
    m_parentScale = parentScale;
    const Transform* up = GetTransform().GetParent();
    const RectTransform* parent = up ? up->GetGameObject()->GetComponent<RectTransform>() : nullptr;
    m_mirrored = parent && (parent->m_mirrored || parent->mirrorChildren);
    const Placement p = Placed();
    const glm::vec2 aMin = parentRect.min + p.anchorMin * parentRect.size;
    const glm::vec2 aMax = parentRect.min + p.anchorMax * parentRect.size;
    const glm::vec2 size = (aMax - aMin) + sizeDelta;
    // The reference point lies between the anchors at the pivot's fraction. In a parent spanning 0
    // to 400, both anchors at 0.5 and an offset of 10 put the pivot at 210.
    const glm::vec2 pivotPos = aMin + (aMax - aMin) * p.pivot + p.anchoredPosition;
    m_rect = UiRect{-size * p.pivot, size};
    const glm::vec3 ls = GetTransform().GetLocalScale();
    // The pivot position is in parent units, so it takes the parent's scale only. The local scale
    // enters m_scale alone, which makes the object grow around its pivot.
    m_offset = parentOffset + pivotPos * parentScale;
    m_scale = parentScale * glm::vec2(ls.x, ls.y);
    m_resolved = true;
}

void RectTransform::ResolveAsRoot(glm::vec2 screenSize, float scale) {
    // A 1920 by 1080 screen at scale 2 gives a root of 960 by 540 units. The placement fields are
    // overwritten to match, so values set on a root do not last.
    const glm::vec2 size = screenSize / (scale > 0.f ? scale : 1.f);
    anchorMin = anchorMax = glm::vec2(0.f);
    pivot = glm::vec2(0.f);
    anchoredPosition = glm::vec2(0.f);
    sizeDelta = size;
    m_parentRect = UiRect{glm::vec2(0.f), size};
    m_parentOffset = glm::vec2(0.f);
    m_parentScale = glm::vec2(scale);
    m_rect = UiRect{glm::vec2(0.f), size};
    m_offset = glm::vec2(0.f);
    m_scale = glm::vec2(scale);
    m_resolved = true;
}

RectTransform* RectTransform::Of(GameObject* go) {
    if (!go) return nullptr;
    if (auto* rt = go->GetComponent<RectTransform>()) return rt;
    return go->AddComponent<RectTransform>();
}

} // namespace engine::ui
