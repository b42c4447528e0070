#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Touch.h"

namespace engine {

class World;

// What a pointer source reports: a press, a move or a release of one pointer. Mouse buttons use
// ids 0 (primary), 1 (secondary), 2 (middle); fingers use kTouchBase + their own number.
struct PointerEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind = Kind::Move;
    int id = 0;
    glm::vec2 position{0.f}; // screen pixels, origin bottom-left
};

// Keys the game and its text fields use; Escape doubles as the phone's back button.
enum class Key { Backspace, Delete, Return, Escape, Left, Right, Up, Down, Home, End, Tab, Space, F1, Count };

// The pointer state the game reads, frame by frame: mouse buttons and position, and touches with their
// phases. Sources (the window's event pump, tests, the simulator) queue events with InjectPointer; the
// queue is applied once at the start of each frame (world.onInput after Attach), so a press, or a
// press and release in one frame, reads as down for that whole frame, fixed steps included.
//
// Coordinates are drawable pixels with the origin at the bottom-left corner and y up, the same as a
// camera's screen points. The first finger also drives mouse button 0, as on a phone, so code written
// for the mouse works with touch.
class Input {
public:
    static constexpr int kTouchBase = 100;

    // Applies the queued events at the start of every frame of this world; `pump` (the window's event
    // loop) runs first, so its events count in the same frame. Attaching again replaces the hook.
    static void Attach(World& world, std::function<void()> pump = {});
    // Stops the hook and forgets every pointer, key and queued event.
    static void Detach();

    static void InjectPointer(const PointerEvent& e);
    static void InjectPointer(PointerEvent::Kind kind, int id, glm::vec2 position) {
        InjectPointer(PointerEvent{kind, id, position});
    }
    // Applies the queued events (what the frame hook calls); tests without a world may call it directly.
    static void NewFrame(float deltaTime = 0.f);
    // Forgets every pointer and queued event (tests, and the window losing focus).
    static void Reset();

    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // z is always 0, so the value can be handed to a camera's screen conversions as is.
    static glm::vec3 MousePosition();
    static glm::vec2 MouseDelta();

    static int TouchCount();
    // The i-th touch of this frame in the order the fingers went down; a default touch when out of range.
    static Touch GetTouch(int i);
    static const std::vector<Touch>& Touches();

    // Off: touches do not drive mouse button 0.
    static void SetSimulateMouseWithTouches(bool on);

    // Wheel movement this frame (y positive away from the user), and its source.
    static glm::vec2 MouseScrollDelta();
    static void InjectScroll(glm::vec2 delta);

    // Keys: down in the frame of the press, held until released, up in the frame of the release.
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);
    static void InjectKey(Key key, bool down);
    // UTF-8 text typed this frame (for input fields); empty when none.
    static const std::string& InputString();
    static void InjectText(const std::string& utf8);

    // Files dropped on the window, oldest first, until taken.
    static void InjectDroppedFile(const std::string& path);
    static std::vector<std::string> TakeDroppedFiles();
};

} // namespace engine
