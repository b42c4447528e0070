#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class RectTransform;

// Drags its content inside the viewport (its own rectangle unless one is set), keeps it covering the
// viewport, and lets it glide on after release, slowing by decelerationRate each second.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    void Fields(FieldVisitor& v) override;
    void LateUpdate() override;

    ComponentRef<RectTransform> content;
    ComponentRef<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 30.f;

    glm::vec2 Velocity() const { return m_velocity; }
    void StopMovement() { m_velocity = glm::vec2(0.f); }
    bool IsDragging() const { return m_dragging; }
    // 1 with the content's top at the viewport's top, 0 with its bottom at the viewport's bottom.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    // How far the content can move along y (units); 0 when it fits.
    float ScrollableHeight() const;
    RectTransform* Viewport() const;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

private:
    void MoveTo(glm::vec2 anchored);
    // Keeps the content over the viewport; true when it had to be pulled back.
    bool Clamp();

    bool m_dragging = false;
    glm::vec2 m_pointerStart{0.f};
    glm::vec2 m_contentStart{0.f};
    glm::vec2 m_velocity{0.f};
    glm::vec2 m_lastPosition{0.f};
};

} // namespace engine::ui
