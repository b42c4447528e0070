/*
 * Turns queued input into a per-frame snapshot that the getters read. The Inject functions only
 * append to queues in the shared State; NewFrame clears last frame's edges, applies the queues in
 * order and then works out movement. Attach hooks this to a world's input step, with the pump
 * first. Dropped files stand apart: they wait until taken, whatever the frame.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {
namespace {

// Serves keys as well as mouse buttons. held lasts across frames, while down and up are edges that
// NewFrame clears.
struct MouseButton {
    bool held = false;
    bool down = false;
    bool up = false;
};

constexpr size_t kKeys = static_cast<size_t>(Key::Count);

struct KeyEvent {
    Key key;
    bool down;
};

struct State {
    // The queues collect input between frames; the fields without Queue in their names hold what
    // the current frame shows.
    std::vector<PointerEvent> queue;
    std::vector<KeyEvent> keyQueue;
    std::string textQueue;
    glm::vec2 scrollQueue{0.f};
    MouseButton keys[kKeys];
    std::string text;
    glm::vec2 scroll{0.f};
    MouseButton buttons[3];
    glm::vec2 mouse{0.f};
    glm::vec2 mouseDelta{0.f};
    std::vector<Touch> touches;
    // Runs parallel to touches, so every push and erase must be done on both.
    std::vector<glm::vec2> frameStart; // each touch's position when the frame began
    int primaryFinger = -1;            // the finger that drives mouse button 0
    bool simulateMouse = true;
    // Tells a live frame hook from a stale one; Attach and Detach both raise it.
    unsigned attachGeneration = 0;
    std::vector<std::string> dropped;
};

} // namespace

// The pointer state is a service of the world, so each world starts untouched and takes its fingers and
// queued events with it.
struct InputState : State {};

namespace {

// Looked up on each call, so a change of current world switches all input state at once.
State& state() {
    if (World* w = World::Current()) return w->Service<InputState>();
    // Code without a world (a few tests) reads one for the process.
    static InputState fallback;
    return fallback;
}

// A repeated press while held raises no second down edge; other button numbers are ignored.
void Press(State& s, int button) {
    if (button < 0 || button > 2) return;
    MouseButton& b = s.buttons[button];
    if (!b.held) b.down = true;
    b.held = true;
}

void Release(State& s, int button) {
    if (button < 0 || button > 2) return;
    MouseButton& b = s.buttons[button];
    if (b.held) b.up = true;
    b.held = false;
}

// Skips finished touches, so a finger lifted and put down again within one frame gets a second
// entry instead of reviving the first.
Touch* FindTouch(State& s, int finger) {
    for (auto& t : s.touches)
        if (t.fingerId == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            return &t;
    return nullptr;
}

void ApplyTouch(State& s, const PointerEvent& e) {
    // With a base of 100, pointer id 103 is finger 3.
    const int finger = e.id - Input::kTouchBase;
    Touch* t = FindTouch(s, finger);
    switch (e.kind) {
    case PointerEvent::Kind::Down:
        if (!t) {
            Touch fresh;
            fresh.fingerId = finger;
            fresh.position = e.position;
            fresh.phase = TouchPhase::Began;
            s.touches.push_back(fresh);
            s.frameStart.push_back(e.position);
            // The first finger to land claims the mouse and keeps it until lifted; a finger
            // already down does not inherit it.
            if (s.simulateMouse && s.primaryFinger < 0) {
                s.primaryFinger = finger;
                s.mouse = e.position;
                Press(s, 0);
            }
        }
        break;
    case PointerEvent::Kind::Move:
        if (t) t->position = e.position;
        break;
    case PointerEvent::Kind::Up:
    case PointerEvent::Kind::Cancel:
        if (t) {
            t->position = e.position;
            // The entry stays in the list so the game can see the end phase; the next NewFrame
            // removes it.
            t->phase = e.kind == PointerEvent::Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        }
        break;
    }
    if (s.simulateMouse && finger == s.primaryFinger) {
        s.mouse = e.position;
        if (e.kind == PointerEvent::Kind::Up || e.kind == PointerEvent::Kind::Cancel) {
            Release(s, 0);
            s.primaryFinger = -1;
        }
    }
}

} // namespace

void Input::Attach(World& world, std::function<void()> pump) {
    State& s = world.Service<InputState>();
    // The hook keeps its own copy of the number: after a second Attach the count is 2, so the hook
    // holding 1 returns before pumping.
    const unsigned generation = ++s.attachGeneration;
    World* w = &world;
    world.onInput.Add([generation, w, pump = std::move(pump)] {
        if (w->Service<InputState>().attachGeneration != generation) return; // replaced by a later Attach
        if (pump) pump();
        NewFrame(static_cast<float>(w->Time().unscaledDeltaTime));
    });
}

void Input::Detach() {
    // Fingers, buttons and queued events belong to the world that goes; the next one starts untouched.
    Reset();
    // Reset keeps the generation, so it is raised separately here to silence the attached hook.
    ++state().attachGeneration;
}

void Input::InjectPointer(const PointerEvent& e) {
    state().queue.push_back(e);
}

void Input::NewFrame(float deltaTime) {
    State& s = state();
    // Fingers lifted last frame are gone; the rest start the frame standing still.
    for (size_t i = s.touches.size(); i-- > 0;) {
        TouchPhase p = s.touches[i].phase;
        if (p == TouchPhase::Ended || p == TouchPhase::Canceled) {
            // Walking backwards keeps the indices still to be visited valid after an erase.
            s.touches.erase(s.touches.begin() + static_cast<std::ptrdiff_t>(i));
            s.frameStart.erase(s.frameStart.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (size_t i = 0; i < s.touches.size(); ++i) {
        s.touches[i].phase = TouchPhase::Stationary;
        s.touches[i].deltaPosition = glm::vec2(0.f);
        s.frameStart[i] = s.touches[i].position;
    }
    for (auto& b : s.buttons)
        b.down = b.up = false;
    // Taken before any event is applied, so the delta covers the whole frame, including the jump
    // to where a new primary finger lands.
    const glm::vec2 mouseBefore = s.mouse;

    for (auto& k : s.keys)
        k.down = k.up = false;
    // A press and release in one frame leave down and up set and held false.
    for (const KeyEvent& k : s.keyQueue) {
        MouseButton& b = s.keys[static_cast<size_t>(k.key)];
        if (k.down) {
            if (!b.held) b.down = true;
            b.held = true;
        } else {
            if (b.held) b.up = true;
            b.held = false;
        }
    }
    s.keyQueue.clear();
    // After the swap textQueue holds last frame's text, so clearing it drops the old text and
    // keeps both buffers' capacity.
    s.text.swap(s.textQueue);
    s.textQueue.clear();
    s.scroll = s.scrollQueue;
    s.scrollQueue = glm::vec2(0.f);

    std::vector<PointerEvent> events;
    events.swap(s.queue);
    for (const PointerEvent& e : events) {
        if (e.id >= kTouchBase) {
            ApplyTouch(s, e);
            continue;
        }
        // Every mouse event moves the pointer, whatever its kind; only presses and releases look
        // at the id as a button.
        s.mouse = e.position;
        if (e.kind == PointerEvent::Kind::Down) Press(s, e.id);
        if (e.kind == PointerEvent::Kind::Up || e.kind == PointerEvent::Kind::Cancel) Release(s, e.id);
    }

    for (size_t i = 0; i < s.touches.size(); ++i) {
        Touch& t = s.touches[i];
        t.deltaTime = deltaTime;
        // A new touch keeps Began and a zero delta even if it moved within its first frame.
        if (t.phase == TouchPhase::Began) continue;
        // Net movement over the frame: from (100, 100) to (130, 110) gives (30, 10), and a finger
        // that returns to its start stays Stationary. An ended touch gets its last delta but keeps
        // its phase.
        t.deltaPosition = t.position - s.frameStart[i];
        if (t.phase == TouchPhase::Stationary && t.deltaPosition != glm::vec2(0.f))
            t.phase = TouchPhase::Moved;
    }
    s.mouseDelta = s.mouse - mouseBefore;
}

// Clears everything except the mouse simulation setting and the hook generation; losing the latter
// would disconnect an attached hook.
void Input::Reset() {
    State& s = state();
    const bool simulate = s.simulateMouse;
    const unsigned generation = s.attachGeneration;
    s = State{};
    s.simulateMouse = simulate;
    s.attachGeneration = generation;
}

bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < 3 && state().buttons[button].down;
}

bool Input::GetMouseButton(int button) {
    if (button < 0 || button >= 3) return false;
    const MouseButton& b = state().buttons[button];
    // A press released within the same frame still counts as held for that frame.
    return b.held || b.down;
}

bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < 3 && state().buttons[button].up;
}

glm::vec3 Input::MousePosition() {
    return glm::vec3(state().mouse, 0.f);
}

glm::vec2 Input::MouseDelta() {
    return state().mouseDelta;
}

int Input::TouchCount() {
    return static_cast<int>(state().touches.size());
}

Touch Input::GetTouch(int i) {
    const auto& t = state().touches;
    if (i < 0 || i >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<size_t>(i)];
}

// Refers to the live list, which the next NewFrame changes; GetTouch returns a copy.
const std::vector<Touch>& Input::Touches() {
    return state().touches;
}

void Input::SetSimulateMouseWithTouches(bool on) {
    state().simulateMouse = on;
}

glm::vec2 Input::MouseScrollDelta() {
    return state().scroll;
}

// Several wheel events before a frame add up: 1 and 2 read as 3.
void Input::InjectScroll(glm::vec2 delta) {
    state().scrollQueue += delta;
}

bool Input::GetKeyDown(Key key) {
    return key < Key::Count && state().keys[static_cast<size_t>(key)].down;
}

bool Input::GetKey(Key key) {
    if (key >= Key::Count) return false;
    const MouseButton& b = state().keys[static_cast<size_t>(key)];
    // As with mouse buttons, a key tapped within one frame still reads as held.
    return b.held || b.down;
}

bool Input::GetKeyUp(Key key) {
    return key < Key::Count && state().keys[static_cast<size_t>(key)].up;
}

void Input::InjectKey(Key key, bool down) {
    // Rejecting Count here lets NewFrame index the key array without a check.
    if (key < Key::Count) state().keyQueue.push_back({key, down});
}

const std::string& Input::InputString() {
    return state().text;
}

void Input::InjectText(const std::string& utf8) {
    state().textQueue += utf8;
}

void Input::InjectDroppedFile(const std::string& path) {
    state().dropped.push_back(path);
}

std::vector<std::string> Input::TakeDroppedFiles() {
    std::vector<std::string> files;
    // The swap leaves the stored list empty, so each path is handed out once.
    files.swap(state().dropped);
    return files;
}

} // namespace engine
