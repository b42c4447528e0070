#pragma once
#include <map>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEventData.h"

namespace engine {
class World;
class GameObject;
} // namespace engine

namespace engine::ui {

// Turns the frame's pointer state (engine::Input: touches, else the mouse) into UI events on the
// objects under the pointer: enter and exit, down, up and click, potential drag, begin drag, drag and
// end drag, and the wheel as scroll. Keys reach the selected object as submit (Return), cancel (Escape)
// and move (arrows). One per world, on the UI root; it lays the canvases out before hit testing.
//
// A press is a click when the release comes over the same handler and the pointer never went further
// than the drag threshold from where it went down: past it, the click is cancelled and, when an object
// handles drags, the drag begins.
class EventSystem : public Component {
public:
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~EventSystem() override;
    void Update() override;

    // Pixels at 160 dpi; more on denser screens, so a finger's wobble is not a drag.
    float pixelDragThreshold = 10.f;
    float DragThresholdPixels() const;

    GameObject* CurrentSelectedGameObject() const { return m_selected.Get(); }
    void SetSelectedGameObject(GameObject* go);
    // The object under a pointer (mouse: id 0), as of the last update.
    GameObject* PointerEnterOf(int pointerId) const;
    bool IsPointerOverGameObject(int pointerId = 0) const { return PointerEnterOf(pointerId) != nullptr; }

    // The world's enabled event system, or null.
    static EventSystem* Current(const World& world);

    // One pointer's frame, as Update runs it: tests may drive it directly too.
    void ProcessPointer(int id, glm::vec2 position, bool pressed, bool released, bool hovers);

private:
    void EnterExit(PointerEventData& e, GameObject* target);
    void ProcessKeys();

    std::map<int, PointerEventData> m_pointers;
    Ref<GameObject> m_selected;
    int m_mouseQuietFrames = 0;
};

} // namespace engine::ui
