/*
 * Holds what layout groups share: their common fields, the choice of children to lay out, and the
 * conversion from top-left coordinates to anchored positions. Place writes only a child's
 * placement fields, so its rectangle moves when it is next resolved.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {
constexpr const char* kAnchors[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
}

void LayoutGroup::Fields(FieldVisitor& v) {
    v("padding", padding);
    // The value indexes the table directly, so it must lie in 0 to 8. An unknown name read back
    // leaves the alignment unchanged.
    std::string a = kAnchors[static_cast<int>(childAlignment)];
    v("childAlignment", a);
    if (v.GetMode() == FieldVisitor::Mode::Read)
        for (int i = 0; i < 9; ++i)
            if (a == kAnchors[i]) childAlignment = static_cast<TextAnchor>(i);
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* t : GetTransform().Children()) {
        GameObject* go = t->GetGameObject();
        if (!go->ActiveSelf() || go->IsPendingDestroy()) continue;
        if (auto* le = go->GetComponent<LayoutElement>(); le && le->IsEnabled() && le->ignoreLayout) continue;
        // Of adds a RectTransform to a child that has none, so this const method can still alter
        // children.
        out.push_back(RectTransform::Of(go));
    }
    return out;
}

void LayoutGroup::Place(RectTransform& self, RectTransform& child, glm::vec2 topLeft, glm::vec2 size) {
    (void)self;
    child.anchorMin = child.anchorMax = glm::vec2(0.f, 1.f);
    child.sizeDelta = size;
    // Anchored y points up, hence the negation. A 100 by 40 child with a centred pivot placed at
    // (10, 20) gets (60, -40).
    child.anchoredPosition =
        glm::vec2(topLeft.x + size.x * child.pivot.x, -topLeft.y - size.y * (1.f - child.pivot.y));
}

} // namespace engine::ui
