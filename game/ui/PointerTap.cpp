/*
 * Turns a UI object into a touch press and release at its centre. Press remembers the point, and
 * Release lifts there even if the object has moved or gone since.
 */
#include "game/ui/PointerTap.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace TernGames {

std::optional<glm::vec2> PointerTap::ScreenCentre(engine::GameObject* go) {
    if (!go || !go->ActiveInHierarchy()) return std::nullopt;
    auto* rt = go->GetComponent<engine::ui::RectTransform>();
    if (!rt || !rt->Resolved()) return std::nullopt;
    return rt->ScreenRect().Center();
}

bool PointerTap::Press(engine::GameObject* go) {
    auto at = ScreenCentre(go);
    if (!at) return false;
    // One touch id is shared, so an earlier press is let go before the next begins.
    if (s_pressed) Release();
    engine::Input::InjectPointer(engine::PointerEvent::Kind::Down, engine::Input::kTouchBase + kPointerId, *at);
    s_pressed = at;
    return true;
}

void PointerTap::Release() {
    if (!s_pressed) return;
    engine::Input::InjectPointer(engine::PointerEvent::Kind::Up, engine::Input::kTouchBase + kPointerId,
                                 **s_pressed);
    s_pressed->reset();
}

} // namespace TernGames
