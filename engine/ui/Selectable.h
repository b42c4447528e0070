#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Graphic;

// Something the player presses. It tints its target graphic by state (normal, highlighted, pressed,
// disabled) and answers only while it and every opacity group above it are interactable.
class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
public:
    void Fields(FieldVisitor& v) override;
    void Start() override;
    void OnDisable() override;

    bool interactable = true;
    ComponentRef<Graphic> targetGraphic; // default: a graphic on this object
    glm::vec4 normalColor{1.f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool IsInteractable() const;
    void SetInteractable(bool on);
    Graphic* TargetGraphic() const;

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

protected:
    void Refresh();
    bool m_hover = false;
    bool m_pressed = false;
};

} // namespace engine::ui
