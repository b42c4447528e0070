/*
 * Activates one of two referenced objects and deactivates the other from a single flag, skipping a
 * reference that is empty.
 */
#include "game/ui/Switcher.h"

#include "engine/core/GameObject.h"

namespace TernGames {

void Switcher::Fields(engine::FieldVisitor& v) {
    v("turnOn", turnOn);
    v("turnOff", turnOff);
    v("_IsOn", _IsOn);
}

void Switcher::SetState() {
    if (engine::GameObject* on = turnOn.Get()) on->SetActive(_IsOn);
    if (engine::GameObject* off = turnOff.Get()) off->SetActive(!_IsOn);
}

} // namespace TernGames
