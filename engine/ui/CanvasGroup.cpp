/*
 * Combines the settings of the groups that apply to an object. WalkGroups climbs from the object
 * towards the root through the enabled groups, and the static queries fold each one into a result.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace engine::ui {

void CanvasGroup::Fields(FieldVisitor& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
}

// The callback returns false to stop early. A group that ignores its parents is still visited
// itself before the walk ends. A null object visits nothing, leaving alpha 1 and both flags true.
template <class F> static void WalkGroups(const GameObject* go, F&& f) {
    for (const Transform* t = go ? &go->GetTransform() : nullptr; t; t = t->GetParent()) {
        auto* g = t->GetGameObject()->GetComponent<CanvasGroup>();
        if (!g || !g->IsEnabled()) continue;
        if (!f(*g)) return;
        if (g->ignoreParentGroups) return;
    }
}

float CanvasGroup::AlphaOf(const GameObject* go) {
    float a = 1.f;
    WalkGroups(go, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::InteractableOf(const GameObject* go) {
    bool r = true;
    WalkGroups(go, [&](const CanvasGroup& g) {
        r = r && g.interactable;
        return r;
    });
    return r;
}

bool CanvasGroup::BlocksRaycastsOf(const GameObject* go) {
    bool r = true;
    WalkGroups(go, [&](const CanvasGroup& g) {
        r = r && g.blocksRaycasts;
        return r;
    });
    return r;
}

CanvasGroup* CanvasGroup::Of(GameObject* go) {
    if (!go) return nullptr;
    // A disabled group is returned too, so no second one is added.
    if (auto* g = go->GetComponent<CanvasGroup>()) return g;
    return go->AddComponent<CanvasGroup>();
}

} // namespace engine::ui
