#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ui {
class RectTransform;
}

namespace TernGames {

// Lets the finger drag a UI element: with m_isPrecision it keeps the point it was grabbed by, without it
// the element centres on the finger.
class UIDragMove : public engine::Component,
                   public engine::ui::IBeginDragHandler,
                   public engine::ui::IDragHandler,
                   public engine::ui::IEndDragHandler {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnBeginDrag(engine::ui::PointerEventData& e) override;
    void OnDrag(engine::ui::PointerEventData& e) override { Place(e); }
    void OnEndDrag(engine::ui::PointerEventData& e) override { Place(e); }

    bool m_isPrecision = false;
    glm::vec3 m_offset{0.f};

private:
    void Place(engine::ui::PointerEventData& e);
    engine::ui::RectTransform* Rect();
    engine::Ref<engine::ui::RectTransform> m_rt;
};

} // namespace TernGames
