#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiRect.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

// The rectangle of a UI object inside its parent's: anchors (fractions of the parent's rectangle), a
// pivot (fraction of its own), the pivot's offset from the anchors and the size beyond the anchors'
// span. The transform's local scale (x, y) scales the object and its children about the pivot.
// The canvas resolves every rectangle into screen pixels once a frame (and on demand).
class RectTransform : public Component {
public:
    void Fields(FieldVisitor& v) override;

    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.f};
    glm::vec2 sizeDelta{100.f, 100.f};
    // Lays the children out mirrored left to right (their own children too), for right-to-left text:
    // anchors, pivots and offsets along x are reflected and text aligned to the other side.
    bool mirrorChildren = false;

    glm::vec2 GetAnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(glm::vec2 p) { anchoredPosition = p; }
    glm::vec2 GetSizeDelta() const { return sizeDelta; }
    void SetSizeDelta(glm::vec2 s) { sizeDelta = s; }
    // Anchors and pivot at one point: the size is then sizeDelta.
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent: anchors at its corners, no offsets.
    void Stretch();
    // Makes the resolved size along x (axis 0) or y (axis 1) equal `size`, keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in its own units with the pivot at the origin, from the last resolve.
    const UiRect& Rect() const { return m_rect; }
    glm::vec2 Size() const { return m_rect.size; }
    // The rectangle in screen pixels (origin bottom-left), from the last resolve.
    UiRect ScreenRect() const;
    // Pixels per unit of this object's own space.
    glm::vec2 ScreenScale() const { return m_scale; }
    glm::vec2 LocalToScreen(glm::vec2 local) const { return m_offset + local * m_scale; }
    glm::vec2 ScreenToLocal(glm::vec2 screen) const;
    // The anchored position that puts the pivot at this screen point (for dragging).
    glm::vec2 AnchoredPositionForScreenPoint(glm::vec2 screen) const;
    bool Resolved() const { return m_resolved; }
    // Whether the last resolve placed this rectangle mirrored (an ancestor mirrors its children).
    bool Mirrored() const { return m_mirrored; }

    // Places this rectangle inside the parent's rectangle (parent units) given the parent's mapping.
    void Resolve(const UiRect& parentRect, glm::vec2 parentOffset, glm::vec2 parentScale);
    // Root canvases: the rectangle is the given screen-sized one in units of 1/scale pixels.
    void ResolveAsRoot(glm::vec2 screenSize, float scale);

    // The object's rect transform, added when it has none; null for no object.
    static RectTransform* Of(GameObject* go);

private:
    struct Placement {
        glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition;
    };
    // The placement as laid out: reflected along x when mirrored.
    Placement Placed() const;

    UiRect m_rect;
    glm::vec2 m_offset{0.f};
    glm::vec2 m_scale{1.f};
    // Where the parent's rectangle and mapping were at the last resolve, to redo it alone.
    UiRect m_parentRect;
    glm::vec2 m_parentOffset{0.f};
    glm::vec2 m_parentScale{1.f};
    bool m_resolved = false;
    bool m_mirrored = false;
};

} // namespace engine::ui
