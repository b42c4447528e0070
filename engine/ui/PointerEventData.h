#pragma once
#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

// Base of what UI events carry; `used` stops nothing by itself, handlers may read it.
class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used = false;
    void Use() { used = true; }
};

// Arrow keys and the like as a direction.
class AxisEventData : public BaseEventData {
public:
    enum class MoveDirection { Left, Up, Right, Down, None };
    MoveDirection moveDir = MoveDirection::None;
    glm::vec2 moveVector{0.f};
};

// One pointer (mouse button or finger) as the event system tracks it from press to release.
// Positions are screen pixels, origin bottom-left.
class PointerEventData : public BaseEventData {
public:
    int pointerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f};
    glm::vec2 pressPosition{0.f};
    glm::vec2 scrollDelta{0.f};
    double clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;

    Ref<GameObject> pointerEnter;    // the object under the pointer
    Ref<GameObject> pointerPress;    // the object that took the press (and gets the click)
    Ref<GameObject> rawPointerPress; // what was hit at the press, handler or not
    Ref<GameObject> pointerDrag;     // the object that gets drag events

    GameObject* PointerPress() const { return pointerPress.Get(); }
};

} // namespace engine::ui
