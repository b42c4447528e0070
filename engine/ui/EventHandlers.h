/*
 * Declares one single-method interface per UI event, which components inherit beside their
 * component base. ExecuteEvents finds them with dynamic_cast, so inheriting an interface is all
 * the registration there is.
 */
#pragma once

namespace engine::ui {

class BaseEventData;
class AxisEventData;
class PointerEventData;

// What a component implements to receive UI events on its object (or, for pointer events, on an object
// below it that has no handler of that kind).
struct IPointerEnterHandler {
    virtual void OnPointerEnter(PointerEventData& e) = 0;

protected:
    // Protected and non-virtual: nothing can delete a component through a handler pointer, so the
    // interfaces never own what they point to.
    ~IPointerEnterHandler() = default;
};
struct IPointerExitHandler {
    virtual void OnPointerExit(PointerEventData& e) = 0;

protected:
    ~IPointerExitHandler() = default;
};
struct IPointerDownHandler {
    virtual void OnPointerDown(PointerEventData& e) = 0;

protected:
    ~IPointerDownHandler() = default;
};
struct IPointerUpHandler {
    virtual void OnPointerUp(PointerEventData& e) = 0;

protected:
    ~IPointerUpHandler() = default;
};
struct IPointerClickHandler {
    virtual void OnPointerClick(PointerEventData& e) = 0;

protected:
    ~IPointerClickHandler() = default;
};
// Sent at the press, before any movement, to the object chosen for its IDragHandler.
struct IInitializePotentialDragHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;

protected:
    ~IInitializePotentialDragHandler() = default;
};
// EventSystem looks up the drag target by IDragHandler, so an object with this interface alone
// gets no begin event.
struct IBeginDragHandler {
    virtual void OnBeginDrag(PointerEventData& e) = 0;

protected:
    ~IBeginDragHandler() = default;
};
struct IDragHandler {
    virtual void OnDrag(PointerEventData& e) = 0;

protected:
    ~IDragHandler() = default;
};
struct IEndDragHandler {
    virtual void OnEndDrag(PointerEventData& e) = 0;

protected:
    ~IEndDragHandler() = default;
};
struct IScrollHandler {
    virtual void OnScroll(PointerEventData& e) = 0;

protected:
    ~IScrollHandler() = default;
};
// A press selects the nearest object up the tree with this interface; without one, the press
// clears the selection.
struct ISelectHandler {
    virtual void OnSelect(BaseEventData& e) = 0;

protected:
    ~ISelectHandler() = default;
};
struct IDeselectHandler {
    virtual void OnDeselect(BaseEventData& e) = 0;

protected:
    ~IDeselectHandler() = default;
};
// Sent on each EventSystem update while the object stays selected, ahead of that frame's keys.
struct IUpdateSelectedHandler {
    virtual void OnUpdateSelected(BaseEventData& e) = 0;

protected:
    ~IUpdateSelectedHandler() = default;
};
struct IMoveHandler {
    virtual void OnMove(AxisEventData& e) = 0;

protected:
    ~IMoveHandler() = default;
};
struct ISubmitHandler {
    virtual void OnSubmit(BaseEventData& e) = 0;

protected:
    ~ISubmitHandler() = default;
};
struct ICancelHandler {
    virtual void OnCancel(BaseEventData& e) = 0;

protected:
    ~ICancelHandler() = default;
};

} // namespace engine::ui
