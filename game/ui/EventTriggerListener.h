#pragma once
#include "engine/core/Component.h"
#include "engine/core/DelegateList.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class GameObject;
}

namespace TernGames {

// Turns the UI events an object receives into delegate lists (callers add their handlers), with an
// optional guard that ignores clicks for m_delayTime seconds after one is delivered.
class EventTriggerListener : public engine::Component,
                             public engine::ui::IPointerEnterHandler,
                             public engine::ui::IPointerExitHandler,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler,
                             public engine::ui::IPointerClickHandler,
                             public engine::ui::IInitializePotentialDragHandler,
                             public engine::ui::IDragHandler,
                             public engine::ui::IScrollHandler,
                             public engine::ui::IUpdateSelectedHandler,
                             public engine::ui::ISelectHandler,
                             public engine::ui::IDeselectHandler,
                             public engine::ui::IMoveHandler,
                             public engine::ui::ISubmitHandler,
                             public engine::ui::ICancelHandler {
public:
    using BaseDelegate = engine::DelegateList<engine::ui::BaseEventData&>;
    using PointDelegate = engine::DelegateList<engine::ui::PointerEventData&>;
    using AxisDelegate = engine::DelegateList<engine::ui::AxisEventData&>;
    using BoolDelegate = engine::DelegateList<bool>;
    using VoidDelegate = engine::DelegateList<engine::GameObject*>;

    EventTriggerListener() = default;
    EventTriggerListener(const EventTriggerListener& o) : Component(o), m_delayTime(o.m_delayTime) {}
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    // The object's listener, added when it has none; null for no object.
    static EventTriggerListener* Get(engine::GameObject* go);
    void SetDelayTime(float time) { m_delayTime = time; }
    // False while the click guard is holding clicks back.
    bool CanClick() const;

    VoidDelegate onActivate;
    BaseDelegate onCancel;
    BaseDelegate onDeselect;
    PointDelegate onDrag;
    PointDelegate onInitializePotentialDrag;
    AxisDelegate onMove;
    PointDelegate onPointerClick;
    PointDelegate onPointerDown;
    PointDelegate onPointerEnter;
    PointDelegate onPointerExit;
    PointDelegate onPointerUp;
    PointDelegate onScroll;
    BaseDelegate onSelect;
    BaseDelegate onSubmit;
    BaseDelegate onUpdateSelected;
    BoolDelegate onPress;

    float m_delayTime = 0.f;

    void OnPointerEnter(engine::ui::PointerEventData& e) override { onPointerEnter.Invoke(e); }
    void OnPointerExit(engine::ui::PointerEventData& e) override { onPointerExit.Invoke(e); }
    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;
    void OnPointerClick(engine::ui::PointerEventData& e) override;
    void OnInitializePotentialDrag(engine::ui::PointerEventData& e) override {
        onInitializePotentialDrag.Invoke(e);
    }
    void OnDrag(engine::ui::PointerEventData& e) override { onDrag.Invoke(e); }
    void OnScroll(engine::ui::PointerEventData& e) override { onScroll.Invoke(e); }
    void OnUpdateSelected(engine::ui::BaseEventData& e) override { onUpdateSelected.Invoke(e); }
    void OnSelect(engine::ui::BaseEventData& e) override { onSelect.Invoke(e); }
    void OnDeselect(engine::ui::BaseEventData& e) override { onDeselect.Invoke(e); }
    void OnMove(engine::ui::AxisEventData& e) override { onMove.Invoke(e); }
    void OnSubmit(engine::ui::BaseEventData& e) override { onSubmit.Invoke(e); }
    void OnCancel(engine::ui::BaseEventData& e) override { onCancel.Invoke(e); }

private:
    double Now() const;
    // Real time after which clicks count again. A time stamp rather than a routine, so deactivating the
    // object during the wait (which stops its routines) cannot leave clicks blocked for good.
    double m_clickAllowedAt = -1.0;
};

} // namespace TernGames
