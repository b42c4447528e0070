/*
 * Works out an object's layout sizes from its content and its enabled LayoutElement. Preferred
 * measures an enabled layout group, or else the graphics, then applies overrides per axis and
 * finally raises the result to Min. A null object yields zero sizes.
 */
#include "engine/ui/LayoutUtility.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {
namespace {
const LayoutElement* ElementOf(const GameObject* go) {
    auto* le = go ? go->GetComponent<LayoutElement>() : nullptr;
    return le && le->IsEnabled() ? le : nullptr;
}
} // namespace

glm::vec2 LayoutUtility::Min(const GameObject* go) {
    const LayoutElement* le = ElementOf(go);
    // Unset values are -1, so they are raised to 0.
    return le ? glm::max(glm::vec2(le->minWidth, le->minHeight), glm::vec2(0.f)) : glm::vec2(0.f);
}

glm::vec2 LayoutUtility::Flexible(const GameObject* go) {
    const LayoutElement* le = ElementOf(go);
    return le ? glm::max(glm::vec2(le->flexibleWidth, le->flexibleHeight), glm::vec2(0.f)) : glm::vec2(0.f);
}

glm::vec2 LayoutUtility::Preferred(const GameObject* go, float width) {
    if (!go) return glm::vec2(0.f);
    const LayoutElement* le = ElementOf(go);
    if (le && le->ignoreLayout) return glm::vec2(0.f);
    glm::vec2 size(0.f);
    if (auto* g = go->GetComponent<LayoutGroup>(); g && g->IsEnabled()) {
        size = g->Preferred(width);
    } else {
        std::vector<Graphic*> graphics;
        go->GetComponents(graphics);
        for (Graphic* gr : graphics) {
            glm::vec2 p;
            // Several graphics combine per axis: 80 by 20 and 50 by 30 give 80 by 30.
            if (gr->IsEnabled() && gr->PreferredSize(p, width)) size = glm::max(size, p);
        }
    }
    if (le) {
        // 0 is a real override; only a negative value keeps the measured size.
        if (le->preferredWidth >= 0.f) size.x = le->preferredWidth;
        if (le->preferredHeight >= 0.f) size.y = le->preferredHeight;
    }
    // The minimum wins even over an explicit preferred size: preferred 50 with minimum 80 gives
    // 80.
    return glm::max(size, Min(go));
}

} // namespace engine::ui
