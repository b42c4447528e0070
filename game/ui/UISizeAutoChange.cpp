#include "game/ui/UISizeAutoChange.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/RectTransform.h"

namespace TernGames {

void UISizeAutoChange::Fields(engine::FieldVisitor& v) {
    v("target", target);
    v("top", top);
    v("bottom", bottom);
    v("left", left);
    v("right", right);
}

void UISizeAutoChange::Start() {
    engine::ui::Text* text = target.Get();
    if (!text) return;
    m_listening.Reset(text);
    text->onGeometryRebuilt.Add(engine::Delegate<void()>::Bind(this, &UISizeAutoChange::OnTextRebuilt));
    // A label laid out before this first frame has already had its rebuild.
    OnTextRebuilt();
}

void UISizeAutoChange::OnDestroy() {
    if (engine::ui::Text* text = m_listening.Get())
        text->onGeometryRebuilt.Remove(engine::Delegate<void()>::Bind(this, &UISizeAutoChange::OnTextRebuilt));
}

void UISizeAutoChange::OnTextRebuilt() {
    engine::ui::Text* text = target.Get();
    auto* rt = GetComponent<engine::ui::RectTransform>();
    if (!text || !rt) return;
    glm::vec2 size(0.f);
    text->PreferredSize(size, 0.f);
    const glm::vec2 want(size.x + left + right, size.y + bottom + top);
    if (rt->Resolved() && rt->Size() == want) return;
    rt->SetSizeWithCurrentAnchors(0, want.x);
    rt->SetSizeWithCurrentAnchors(1, want.y);
    // Laid out again at once, so the background and its text change in the same frame.
    engine::ui::CanvasWalker::Relayout(*rt);
}

} // namespace TernGames
