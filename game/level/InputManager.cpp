/*
 * Turns pointer movement into sideways drags, handed to a handler at most once per FixedUpdate as
 * a fraction of the screen width. The first manager picks a touch or mouse controller in Start and
 * forwards each step to it; the second samples the first finger itself. Both measure from
 * lastPosition, where zero means no earlier sample, so clearing it makes the next sample report no
 * movement.
 */
#include "game/level/InputManager.h"

#include "engine/input/Input.h"
#include "engine/device/Screen.h"

namespace TernGameLibs {

namespace {
bool IsZero(const glm::vec3& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}
bool IsEnded(const engine::Touch& t) {
    return t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
}
bool IsFreshTouch(const engine::Touch& t, bool lastEnded) {
    return t.phase == engine::TouchPhase::Began || lastEnded;
}
// The pointer form of any_cast gives null on another type instead of throwing, so out stays
// unwritten and may be read only after true.
bool ReadBool(const std::any& data, bool& out) {
    if (const bool* b = std::any_cast<bool>(&data)) {
        out = *b;
        return true;
    }
    return false;
}
} // namespace

void PhoneMoveCtrl::Move() {
    if (engine::Input::TouchCount() == 0) {
        lastPosition = glm::vec3(0.f);
        return;
    }
    engine::Touch touch = engine::Input::GetTouch(0);
    glm::vec3 pos(touch.position, 0.f);
    // A finger put down right after another was lifted would otherwise be measured from the old one.
    if (IsZero(lastPosition) || IsFreshTouch(touch, m_lastEnded)) lastPosition = pos;
    m_lastEnded = IsEnded(touch);
    deltaX = pos.x - lastPosition.x;
    float width = static_cast<float>(engine::Screen::Width());
    if (deltaX > width) return;
    // On a screen 1000 wide, a move from x 300 to 400 sends 0.1 and the move back sends -0.1.
    if (dragHandler) dragHandler(deltaX / width);
    lastPosition = pos;
}

void EditorMoveCtrl::Move() {
    glm::vec3 mouse = engine::Input::MousePosition();
    if (engine::Input::GetMouseButtonDown(0)) lastPosition = mouse;
    if (!engine::Input::GetMouseButton(0)) return;
    // The position may have been cleared while the button stayed held, as when input was disabled
    // mid-drag.
    if (IsZero(lastPosition)) lastPosition = mouse;
    glm::vec3 d = mouse - lastPosition;
    if (d.x * d.x + d.y * d.y + d.z * d.z > maxMoveLen) return;
    deltaX = d.x;
    if (dragHandler) dragHandler(d.x / static_cast<float>(engine::Screen::Width()));
    lastPosition = mouse;
}

void InputManager::ResetLastPosition() {
    if (platformMoveCtrl) platformMoveCtrl->lastPosition = glm::vec3(0.f);
}

void InputManager::SetControllerKind(ControllerKind kind) {
    s_kind = kind;
}

void InputManager::ModifyInputState(const std::any& data) {
    bool enable;
    if (ReadBool(data, enable)) isInputEnable = enable;
}

void InputManager::Start() {
    const int width = engine::Screen::Width();
    // The mouse controller compares this with a squared length: a width of 1200 gives 240000, so
    // steps longer than about 490 are dropped.
    maxMoveLen = static_cast<float>(width * width) / 6.f;
    ControllerKind kind = *s_kind;
    if (kind == ControllerKind::Auto) kind = ControllerKind::Mouse; // a desktop build
    // The controller keeps the handler held now; later installs change only dragHandler.
    switch (kind) {
    case ControllerKind::Touch:
        platformMoveCtrl = std::make_unique<PhoneMoveCtrl>(maxMoveLen, dragHandler);
        break;
    case ControllerKind::Mouse:
        platformMoveCtrl = std::make_unique<EditorMoveCtrl>(maxMoveLen, dragHandler);
        break;
    // None makes no controller, so FixedUpdate returns at once.
    default:
        break;
    }
}

void InputManager::FixedUpdate() {
    if (!platformMoveCtrl) return;
    // Clearing on each disabled step keeps movement made meanwhile from arriving as one jump when
    // input is enabled again.
    if (isInputEnable)
        platformMoveCtrl->Move();
    else
        platformMoveCtrl->lastPosition = glm::vec3(0.f);
}

} // namespace TernGameLibs

namespace TernFramework {

void InputManager::ModifyInputState(const std::any& data) {
    if (const bool* b = std::any_cast<bool>(&data)) isInputEnable = *b;
}

void InputManager::Start() {
    const int width = engine::Screen::Width();
    maxMoveLen = static_cast<float>(width * width / 4);
    GetWorld().Bus().AddListener("InputIsEnable",
                                 engine::MessageBus::Listener::Bind(this, &InputManager::ModifyInputState));
}

void InputManager::FixedUpdate() {
    // Disabled input and a lifted finger end the drag alike: the next touch starts from its own
    // position.
    if (!isInputEnable || engine::Input::TouchCount() == 0) {
        lastPosition = glm::vec3(0.f);
        return;
    }
    engine::Touch touch = engine::Input::GetTouch(0);
    glm::vec3 pos(touch.position, 0.f);
    if (lastPosition == glm::vec3(0.f) || touch.phase == engine::TouchPhase::Began || m_lastEnded)
        lastPosition = pos;
    // Kept for the next step, so a finger that follows a lift is measured afresh even if its Began
    // phase was never sampled.
    m_lastEnded = touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
    deltaX = pos.x - lastPosition.x;
    float width = static_cast<float>(engine::Screen::Width());
    if (deltaX > width) return;
    if (dragHandler) dragHandler(deltaX / width);
    lastPosition = pos;
}

} // namespace TernFramework
