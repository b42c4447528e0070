#pragma once
#include <any>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/WorldState.h"
#include "engine/core/Delegate.h"
#include "game/shell/SceneSingleton.h"

namespace TernGameLibs {

using DragHandler = engine::Delegate<void(float)>;

// Samples the pointer once a physics step and hands the sideways movement, as a fraction of the screen
// width, to a drag handler.
class IPlatformMoveCtrl {
public:
    IPlatformMoveCtrl(float maxMoveLen, DragHandler dragHandler)
        : maxMoveLen(maxMoveLen), dragHandler(std::move(dragHandler)) {}
    virtual ~IPlatformMoveCtrl() = default;
    virtual void Move() = 0;

    glm::vec3 LastPosition() const { return lastPosition; }
    void SetLastPosition(const glm::vec3& p) { lastPosition = p; }

    glm::vec3 lastPosition{0.f}; // zero: no previous sample
    float maxMoveLen;
    DragHandler dragHandler;
    float deltaX = 0;
};

// Touch: the first finger's sideways movement since the last sample.
class PhoneMoveCtrl : public IPlatformMoveCtrl {
public:
    using IPlatformMoveCtrl::IPlatformMoveCtrl;
    void Move() override;

private:
    bool m_lastEnded = false; // the last sample saw the finger lift
};

// Mouse: movement while the primary button is held; a jump longer than maxMoveLen in one step is ignored.
class EditorMoveCtrl : public IPlatformMoveCtrl {
public:
    using IPlatformMoveCtrl::IPlatformMoveCtrl;
    void Move() override;
};

class InputManager : public SceneSingleton<InputManager> {
public:
    bool isInputEnable = true;
    float maxMoveLen = 0;
    DragHandler dragHandler;
    std::unique_ptr<IPlatformMoveCtrl> platformMoveCtrl;
    float deltaX = 0;

    void SetDragHandler(DragHandler handle) { dragHandler = std::move(handle); }
    void SetInputEnable(bool enable) { isInputEnable = enable; }
    void ResetLastPosition();
    void ModifyInputState(const std::any& data);

    // Which controller Start makes: touch on phones, the mouse on a desktop. Headless runs pick by the
    // platform too; the simulator's scripted finger drives the touch controller.
    enum class ControllerKind { Auto, Touch, Mouse, None };
    // Back to Auto with the last world (and after every test).
    static void SetControllerKind(ControllerKind kind);

    void Start() override;
    void FixedUpdate() override;

private:
    static inline engine::WorldLocal<ControllerKind> s_kind{ControllerKind::Auto};
};

} // namespace TernGameLibs

namespace TernFramework {

// A second, simpler copy: touch only, no controller, its input flag taken from the "InputIsEnable" message.
class InputManager : public TernGameLibs::SceneSingleton<InputManager> {
public:
    glm::vec3 lastPosition{0.f};
    bool isInputEnable = true;
    float maxMoveLen = 0;
    TernGameLibs::DragHandler dragHandler;
    float deltaX = 0;

    void SetDragHandler(TernGameLibs::DragHandler handle) { dragHandler = std::move(handle); }
    void ModifyInputState(const std::any& data);

    void Start() override;
    void FixedUpdate() override;

private:
    bool m_lastEnded = false;
};

} // namespace TernFramework
