/*
 * Copies the sorting layer and order of the canvas above onto this object's own canvas, once, at
 * Start; later changes above are not followed here.
 */
#include "game/ui/CanvasAutoSet.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace TernGames {

void CanvasAutoSet::Fields(engine::FieldVisitor& v) {
    v("NeedAdd", NeedAdd);
}

void CanvasAutoSet::Start() {
    engine::Transform* parent = GetTransform().GetParent();
    // The search begins at the parent so that this object's own canvas is not taken for the one
    // above.
    engine::ui::Canvas* above = parent ? parent->GetGameObject()->GetComponentInParent<engine::ui::Canvas>() : nullptr;
    auto* own = GetComponent<engine::ui::Canvas>();
    if (!above || !own) return;
    own->sortingLayerName = above->sortingLayerName;
    own->sortingOrder = above->sortingOrder + NeedAdd;
}

} // namespace TernGames
