/*
 * Moves a content rectangle under a viewport in response to drags, wheel steps and a per-frame
 * glide. Handlers and the position setter compute a new anchored position and hand it to MoveTo,
 * which stores it, lays the content out again and lets Clamp pull it back over the viewport.
 * Dragging also feeds a smoothed velocity, which LateUpdate spends once the drag has ended. Screen
 * rectangles are in pixels with y up and anchored positions in canvas units, so differences are
 * divided by ScreenScale before use.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void ScrollRect::Fields(FieldVisitor& v) {
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("inertia", inertia);
    v("decelerationRate", decelerationRate);
    v("scrollSensitivity", scrollSensitivity);
}

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* r = viewport.Get()) return r;
    return RectTransform::Of(GetGameObject());
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    m_velocity = glm::vec2(0.f);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (!c) return;
    m_dragging = true;
    m_pointerStart = e.position;
    m_contentStart = c->anchoredPosition;
    m_lastPosition = c->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (!m_dragging || !c) return;
    glm::vec2 s = c->ScreenScale();
    s = glm::vec2(s.x == 0.f ? 1.f : s.x, s.y == 0.f ? 1.f : s.y);
    const glm::vec2 d = (e.position - m_pointerStart) / s;
    // Works from the start of the drag, not from the last event, so clamping and rounding don't
    // add up.
    glm::vec2 p = m_contentStart;
    if (horizontal) p.x += d.x;
    if (vertical) p.y += d.y;
    MoveTo(p);
    const float dt = static_cast<float>(std::max(GetWorld().Time().unscaledDeltaTime, 1e-4));
    const glm::vec2 v = (c->anchoredPosition - m_lastPosition) / dt;
    // A smoothed average: at dt 0.02 the new sample weighs 0.2, and from 0.1 s up it replaces the
    // old value.
    m_velocity = glm::mix(m_velocity, v, std::min(1.f, dt * 10.f));
    m_lastPosition = c->anchoredPosition;
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    m_dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (!c) return;
    glm::vec2 p = c->anchoredPosition;
    // Wheel away from the user shows what is above: the content moves down.
    if (vertical) p.y -= e.scrollDelta.y * scrollSensitivity;
    if (horizontal) p.x += e.scrollDelta.x * scrollSensitivity;
    m_velocity = glm::vec2(0.f);
    MoveTo(p);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c || m_dragging) return;
    if (!inertia || m_velocity == glm::vec2(0.f)) {
        // Content or viewport may have changed size since the last frame, so the edges are checked
        // even at rest.
        Clamp();
        return;
    }
    const float dt = static_cast<float>(GetWorld().Time().unscaledDeltaTime);
    MoveTo(c->anchoredPosition + m_velocity * dt);
    // At 0.135, a speed of 1000 units per second falls to 135 after one second, whatever the frame
    // rate.
    m_velocity *= std::pow(std::clamp(decelerationRate, 0.f, 1.f), dt);
    if (glm::length(m_velocity) < 1.f) m_velocity = glm::vec2(0.f);
}

void ScrollRect::MoveTo(glm::vec2 anchored) {
    RectTransform* c = content.Get();
    if (!c) return;
    c->anchoredPosition = anchored;
    CanvasWalker::Relayout(*c);
    if (Clamp()) {
        // Against an edge: no gliding through it.
        if (!m_dragging) m_velocity = glm::vec2(0.f);
    }
}

bool ScrollRect::Clamp() {
    RectTransform* c = content.Get();
    RectTransform* vp = Viewport();
    if (!c || !vp || !c->Resolved() || !vp->Resolved()) return false;
    const UiRect cr = c->ScreenRect(), vr = vp->ScreenRect();
    glm::vec2 fix(0.f);
    for (int a = 0; a < 2; ++a) {
        if (a == 0 && !horizontal) continue;
        if (a == 1 && !vertical) continue;
        if (cr.size[a] <= vr.size[a]) {
            // Content that fits sits at the start: left, or top.
            fix[a] = a == 0 ? vr.min.x - cr.min.x : vr.Max().y - cr.Max().y;
        } else if (a == 0) {
            if (cr.min.x > vr.min.x)
                fix.x = vr.min.x - cr.min.x;
            else if (cr.Max().x < vr.Max().x)
                fix.x = vr.Max().x - cr.Max().x;
        } else {
            // Taller content: its top may not sink below the viewport's top, nor its bottom rise
            // above the viewport's bottom. A viewport from 0 to 100 with the content's top at 90
            // gives a fix of +10.
            if (cr.Max().y < vr.Max().y)
                fix.y = vr.Max().y - cr.Max().y;
            else if (cr.min.y > vr.min.y)
                fix.y = vr.min.y - cr.min.y;
        }
    }
    // Rounding noise doesn't count, or MoveTo would take it for an edge and stop the glide.
    if (std::abs(fix.x) < 1e-3f && std::abs(fix.y) < 1e-3f) return false;
    glm::vec2 s = c->ScreenScale();
    s = glm::vec2(s.x == 0.f ? 1.f : s.x, s.y == 0.f ? 1.f : s.y);
    c->anchoredPosition += fix / s;
    CanvasWalker::Relayout(*c);
    return true;
}

float ScrollRect::ScrollableHeight() const {
    RectTransform* c = content.Get();
    RectTransform* vp = Viewport();
    if (!c || !vp) return 0.f;
    return std::max(0.f,
                    c->Size().y - vp->Size().y * vp->ScreenScale().y / std::max(1e-6f, c->ScreenScale().y));
}

float ScrollRect::VerticalNormalizedPosition() const {
    RectTransform* c = content.Get();
    RectTransform* vp = Viewport();
    const float range = ScrollableHeight();
    if (!c || !vp || range <= 0.f) return 1.f;
    // Negative once the content's top has moved above the viewport's: 150 units up in a range of
    // 600 gives 1 - 0.25 = 0.75.
    const float down =
        (vp->ScreenRect().Max().y - c->ScreenRect().Max().y) / std::max(1e-6f, c->ScreenScale().y);
    return std::clamp(1.f + down / range, 0.f, 1.f);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    RectTransform* c = content.Get();
    if (!c) return;
    const float now = VerticalNormalizedPosition();
    const float range = ScrollableHeight();
    m_velocity = glm::vec2(0.f);
    // Going from 1 to 0.25 over a range of 600 raises the content by 450 units.
    MoveTo(c->anchoredPosition + glm::vec2(0.f, (now - std::clamp(v, 0.f, 1.f)) * range));
}

} // namespace engine::ui
