#pragma once
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

// Fades a whole subtree (alpha multiplies every graphic below), and can make it refuse input:
// not interactable (its selectables stop responding) or not blocking the pointer (hits pass through).
class CanvasGroup : public Component {
public:
    void Fields(FieldVisitor& v) override;

    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float GetAlpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }

    // The product of the alphas of the groups at and above the object (stopping at one that ignores its
    // parents), and the same walk for interactable and blocksRaycasts.
    static float AlphaOf(const GameObject* go);
    static bool InteractableOf(const GameObject* go);
    static bool BlocksRaycastsOf(const GameObject* go);
    // The object's group, added when it has none.
    static CanvasGroup* Of(GameObject* go);
};

} // namespace engine::ui
