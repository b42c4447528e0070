/*
 * Passes UI events on to delegate lists, which other code fills through Get. Clicks alone go
 * through a time guard: OnPointerClick asks CanClick and afterwards sets the next allowed time.
 */
#include "game/ui/EventTriggerListener.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEventData.h"

namespace TernGames {

void EventTriggerListener::Fields(engine::FieldVisitor& v) {
    v("m_delayTime", m_delayTime);
}

void EventTriggerListener::OnEnable() {
    onActivate.Invoke(GetGameObject());
}

EventTriggerListener* EventTriggerListener::Get(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* l = go->GetComponent<EventTriggerListener>()) return l;
    return go->AddComponent<EventTriggerListener>();
}

double EventTriggerListener::Now() const {
    return GetWorld().Time().realtimeSinceStartup;
}

bool EventTriggerListener::CanClick() const {
    return Now() >= m_clickAllowedAt;
}

void EventTriggerListener::OnPointerDown(engine::ui::PointerEventData& e) {
    onPress.Invoke(true);
    onPointerDown.Invoke(e);
}

void EventTriggerListener::OnPointerUp(engine::ui::PointerEventData& e) {
    onPress.Invoke(false);
    onPointerUp.Invoke(e);
}

// With a delay of 0.5, a click handled at 10.0 blocks others until 10.5. The wait starts after the
// handlers return, and presses and releases still get through.
void EventTriggerListener::OnPointerClick(engine::ui::PointerEventData& e) {
    if (!CanClick()) return;
    onPointerClick.Invoke(e);
    if (m_delayTime > 0.f) m_clickAllowedAt = Now() + m_delayTime;
}

} // namespace TernGames
