/*
 * Runs UI input for one world. Update lays out the canvases, feeds the fingers or else the mouse
 * through ProcessPointer, then sends keys to the selected object. ProcessPointer keeps one event
 * record per pointer id between frames and raycasts once per call, so the enter, press, drag and
 * release steps share one target. A press records which objects get the later up, click and drag
 * events, and the release clears that record. Enabled systems sit in a static list that Current
 * searches.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/device/Screen.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {
namespace {
std::vector<EventSystem*>& Live() {
    static std::vector<EventSystem*> live;
    return live;
}
// The object followed by its ancestors up to the root, nearest first; empty for null. EnterExit
// relies on this order.
std::vector<GameObject*> Chain(GameObject* go) {
    std::vector<GameObject*> out;
    for (Transform* t = go ? &go->GetTransform() : nullptr; t; t = t->GetParent())
        out.push_back(t->GetGameObject());
    return out;
}
} // namespace

void EventSystem::Fields(FieldVisitor& v) {
    v("pixelDragThreshold", pixelDragThreshold);
}
void EventSystem::OnEnable() {
    Live().push_back(this);
}
void EventSystem::OnDisable() {
    std::erase(Live(), this);
}
// Erasing again after OnDisable does nothing, and it keeps a dead pointer out of the list if the
// system is destroyed while still registered.
EventSystem::~EventSystem() {
    std::erase(Live(), this);
}

EventSystem* EventSystem::Current(const World& world) {
    // Searched from the back, so the system enabled last wins when a world has several.
    for (auto it = Live().rbegin(); it != Live().rend(); ++it)
        if (&(*it)->GetWorld() == &world) return *it;
    return nullptr;
}

float EventSystem::DragThresholdPixels() const {
    // Scales up only: 10 becomes 20 at 320 dpi, but stays 10 at 96 dpi or when the density reads
    // as 0.
    return pixelDragThreshold * std::max(1.f, Screen::Dpi() / 160.f);
}

GameObject* EventSystem::PointerEnterOf(int pointerId) const {
    // Uses find rather than operator[], so asking about an unknown pointer adds no record.
    auto it = m_pointers.find(pointerId);
    return it == m_pointers.end() ? nullptr : it->second.pointerEnter.Get();
}

// Deselect goes out while the old object is still the recorded selection, select once the new one
// is. Choosing the current object again sends nothing, and null only deselects.
void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (m_selected.Get() == go) return;
    BaseEventData e;
    if (GameObject* old = m_selected.Get())
        ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(e); });
    m_selected.Reset(go);
    if (go) ExecuteEvents::Execute<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(e); });
}

void EventSystem::Update() {
    // Must come before any pointer work, because the raycast tests the rectangles this resolves.
    CanvasWalker::LayoutAll(GetWorld());
    const auto& touches = Input::Touches();
    if (!touches.empty()) {
        // The first finger also drives the mouse button; that copy is ignored until it has settled.
        m_mouseQuietFrames = 2;
        for (const Touch& t : touches) {
            const bool pressed = t.phase == TouchPhase::Began;
            const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            ProcessPointer(Input::kTouchBase + t.fingerId, t.position, pressed, released, false);
        }
    } else if (m_mouseQuietFrames > 0) {
        // Two touchless updates pass without mouse processing after the last one with a touch; the
        // third reads the mouse again.
        --m_mouseQuietFrames;
    } else {
        const glm::vec2 p(Input::MousePosition());
        ProcessPointer(0, p, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), true);
        const glm::vec2 wheel = Input::MouseScrollDelta();
        if (wheel != glm::vec2(0.f)) {
            // ProcessPointer has just refreshed pointerEnter, so the wheel goes to what is under
            // the mouse this frame.
            PointerEventData& e = m_pointers[0];
            e.scrollDelta = wheel;
            ExecuteEvents::ExecuteHierarchy<IScrollHandler>(e.pointerEnter.Get(),
                                                            [&](IScrollHandler& h) { h.OnScroll(e); });
            // The record outlives the frame, so the wheel is zeroed or later events would still
            // carry it.
            e.scrollDelta = glm::vec2(0.f);
        }
    }
    ProcessKeys();
}

void EventSystem::ProcessPointer(int id, glm::vec2 position, bool pressed, bool released, bool hovers) {
    // Creates the record on first use. References into a std::map survive insertions, so e stays
    // valid if a handler causes another pointer to be added.
    PointerEventData& e = m_pointers[id];
    e.pointerId = id;
    // A finger can land far from where it last lifted, so a press starts with no movement instead
    // of that jump.
    e.delta = pressed ? glm::vec2(0.f) : position - e.position;
    e.position = position;
    e.used = false;
    Graphic* hit = CanvasWalker::Raycast(GetWorld(), position);
    GameObject* target = hit ? hit->GetGameObject() : nullptr;

    if (hovers || pressed || e.PointerPress() || e.pointerDrag.Get() || e.pointerEnter.Get())
        EnterExit(e, target);

    if (pressed) {
        e.pressPosition = position;
        e.eligibleForClick = true;
        e.dragging = false;
        e.rawPointerPress.Reset(target);
        // Selection moves before the down event, so a down handler already sees the new selected
        // object.
        SetSelectedGameObject(ExecuteEvents::GetEventHandler<ISelectHandler>(target));
        GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            target, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
        // An object that handles clicks but not downs still becomes the pressed one, or its click
        // could not be matched at release.
        if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
        const double now = GetWorld().Time().realtimeSinceStartup;
        e.clickCount = press && press == e.PointerPress() && now - e.clickTime < 0.3 ? e.clickCount + 1 : 1;
        e.pointerPress.Reset(press);
        // Fixed at the press: the same object gets the whole drag, wherever the pointer goes
        // afterwards.
        e.pointerDrag.Reset(ExecuteEvents::GetEventHandler<IDragHandler>(target));
        if (GameObject* d = e.pointerDrag.Get())
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(
                d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    }

    // A press on empty space leaves all three null, so moving on from it starts no drag.
    const bool down = pressed || e.rawPointerPress.Get() || e.PointerPress() || e.pointerDrag.Get();
    if (down && !pressed) {
        const bool beyond = glm::length(position - e.pressPosition) >= DragThresholdPixels();
        // Stays false until the next press: moving out past the threshold and back again does not
        // restore the click.
        if (beyond && e.eligibleForClick) e.eligibleForClick = false;
        // With useDragThreshold off, the drag begins on the first update after the press, even
        // without movement.
        if (GameObject* d = e.pointerDrag.Get(); d && !e.dragging && (beyond || !e.useDragThreshold)) {
            ExecuteEvents::Execute<IBeginDragHandler>(d, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
            e.dragging = true;
            // The drag owns the pointer now: the pressed object lets go.
            if (GameObject* p = e.PointerPress(); p && p != d) {
                ExecuteEvents::Execute<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
                e.pointerPress.Reset();
            }
        }
        // Tested after the begin step, so the frame that starts a drag also delivers its first
        // movement.
        if (e.dragging && e.delta != glm::vec2(0.f))
            if (GameObject* d2 = e.pointerDrag.Get())
                ExecuteEvents::Execute<IDragHandler>(d2, [&](IDragHandler& h) { h.OnDrag(e); });
    }

    // Runs after the drag step, so a last jump past the threshold still begins a drag before
    // ending it. Handlers get up, then click, then end drag, and the press record is cleared only
    // afterwards so they can still read it.
    if (released) {
        if (GameObject* p = e.PointerPress()) {
            ExecuteEvents::Execute<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
            // The click needs the release to resolve to the pressed object. Sliding from a
            // button's label to its background still counts when the button is the nearest click
            // handler for both.
            GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
            if (e.eligibleForClick && clickHandler == p) {
                e.clickTime = GetWorld().Time().realtimeSinceStartup;
                ExecuteEvents::Execute<IPointerClickHandler>(
                    p, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
            }
        }
        if (e.dragging)
            if (GameObject* d = e.pointerDrag.Get())
                ExecuteEvents::Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
        e.eligibleForClick = false;
        e.dragging = false;
        e.pointerPress.Reset();
        e.rawPointerPress.Reset();
        e.pointerDrag.Reset();
        // A finger that lifts leaves whatever it was over.
        if (!hovers) EnterExit(e, nullptr);
    }
}

// Sends exits and enters only for the part of the tree that changes. Moving from C in A/B/C to D
// in A/D shares A, so C and B exit, then D enters, and A hears nothing.
void EventSystem::EnterExit(PointerEventData& e, GameObject* target) {
    GameObject* old = e.pointerEnter.Get();
    if (old == target) return;
    const auto oldChain = Chain(old), newChain = Chain(target);
    GameObject* common = nullptr;
    // The old chain runs nearest first, so the first object also in the new chain is the deepest
    // shared ancestor.
    for (GameObject* o : oldChain)
        if (std::find(newChain.begin(), newChain.end(), o) != newChain.end()) {
            common = o;
            break;
        }
    // Held as Refs and looked up again before each call, since an earlier handler may destroy an
    // object further along.
    std::vector<Ref<GameObject>> leaving, entering;
    for (GameObject* o : oldChain) {
        if (o == common) break;
        leaving.emplace_back(o);
    }
    for (GameObject* o : newChain) {
        if (o == common) break;
        entering.emplace_back(o);
    }
    // Updated before the events go out, so a handler asking PointerEnterOf gets the new object.
    e.pointerEnter.Reset(target);
    for (auto& r : leaving)
        if (GameObject* o = r.Get())
            ExecuteEvents::Execute<IPointerExitHandler>(o,
                                                        [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    // Reversed so that parents enter before their children, mirroring the exits, which run from
    // child to parent.
    for (auto it = entering.rbegin(); it != entering.rend(); ++it)
        if (GameObject* o = it->Get())
            ExecuteEvents::Execute<IPointerEnterHandler>(
                o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::ProcessKeys() {
    GameObject* sel = m_selected.Get();
    if (!sel) return;
    BaseEventData b;
    ExecuteEvents::Execute<IUpdateSelectedHandler>(sel,
                                                   [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(b); });
    // Read again because the update handler may have changed or cleared the selection.
    if ((sel = m_selected.Get()) == nullptr) return;
    if (Input::GetKeyDown(Key::Return))
        ExecuteEvents::Execute<ISubmitHandler>(sel, [&](ISubmitHandler& h) { h.OnSubmit(b); });
    if (Input::GetKeyDown(Key::Escape))
        ExecuteEvents::Execute<ICancelHandler>(sel, [&](ICancelHandler& h) { h.OnCancel(b); });
    // At most one move goes out per frame. Later tests overwrite earlier ones, so Left and Up
    // pressed together give Up.
    AxisEventData a;
    if (Input::GetKeyDown(Key::Left)) a.moveDir = AxisEventData::MoveDirection::Left, a.moveVector = {-1, 0};
    if (Input::GetKeyDown(Key::Right)) a.moveDir = AxisEventData::MoveDirection::Right, a.moveVector = {1, 0};
    if (Input::GetKeyDown(Key::Up)) a.moveDir = AxisEventData::MoveDirection::Up, a.moveVector = {0, 1};
    if (Input::GetKeyDown(Key::Down)) a.moveDir = AxisEventData::MoveDirection::Down, a.moveVector = {0, -1};
    if (a.moveDir != AxisEventData::MoveDirection::None)
        ExecuteEvents::Execute<IMoveHandler>(sel, [&](IMoveHandler& h) { h.OnMove(a); });
}

} // namespace engine::ui
