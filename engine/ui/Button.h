#pragma once
#include "engine/core/DelegateList.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

// Calls onClick on a click (and on submit while selected) when interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Button() = default;
    Button(const Button& o) : Selectable(o) {}

    DelegateList<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void Press();
};

} // namespace engine::ui
