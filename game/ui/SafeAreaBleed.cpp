/*
 * Each frame stretches its rectangle over its parent and pushes the edges out by the margins the
 * safe area leaves, which it reads from the anchors of the nearest "SafeArea" ancestor.
 */
#include "game/ui/SafeAreaBleed.h"

#include "engine/core/GameObject.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace TernGames {

void SafeAreaBleed::Update() {
    engine::ui::RectTransform* panel = nullptr;
    for (engine::Transform* t = GetTransform().GetParent(); t && !panel; t = t->GetParent())
        if (t->GetGameObject()->GetName() == "SafeArea") panel = t->GetGameObject()->GetComponent<engine::ui::RectTransform>();
    auto* canvas = panel ? panel->GetGameObject()->GetComponentInParent<engine::ui::Canvas>() : nullptr;
    auto* rt = GetComponent<engine::ui::RectTransform>();
    if (!canvas || !rt) return;
    const float scale = canvas->ScaleFactor();
    if (scale <= 0.f || engine::Screen::Width() <= 0 || engine::Screen::Height() <= 0) return;
    // The canvas in its own units, and how far the safe area stops short of each edge.
    const glm::vec2 size = glm::vec2(engine::Screen::Width(), engine::Screen::Height()) / scale;
    const glm::vec2 lowGap = panel->anchorMin * size;
    const glm::vec2 highGap = (glm::vec2(1.f) - panel->anchorMax) * size;
    rt->anchorMin = glm::vec2(0.f);
    rt->anchorMax = glm::vec2(1.f);
    const glm::vec2 sizeDelta = lowGap + highGap;
    rt->SetSizeDelta(sizeDelta);
    // This puts the low edges at -lowGap and the high edges at +highGap whatever the pivot. With
    // gaps of 0 below and 100 above and a pivot of 0.5, the height grows by 100 and the position
    // is 50, so only the top edge moves.
    rt->SetAnchoredPosition(-lowGap + sizeDelta * rt->pivot);
}

} // namespace TernGames
