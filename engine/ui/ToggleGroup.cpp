/*
 * Tracks registered toggles by plain pointer and switches the others off when one goes on.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {

void ToggleGroup::Fields(FieldVisitor& v) {
    v("allowSwitchOff", allowSwitchOff);
}

void ToggleGroup::Register(Toggle* t) {
    if (t && std::find(m_toggles.begin(), m_toggles.end(), t) == m_toggles.end()) m_toggles.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    std::erase(m_toggles, t);
}

void ToggleGroup::NotifyToggleOn(Toggle* on) {
    // Collected as Refs first, since a callback can destroy a toggle or change m_toggles during
    // the loop.
    std::vector<Ref<Toggle>> others;
    for (Toggle* t : m_toggles)
        if (t != on && t->isOn) others.emplace_back(t);
    for (auto& r : others)
        if (Toggle* t = r.Get()) {
            // Set directly: without allowSwitchOff, Toggle::Set would refuse if this toggle came
            // first in m_toggles, as ActiveToggle would still return it.
            t->isOn = false;
            t->Show();
            t->onValueChanged.Invoke(false);
        }
}

bool ToggleGroup::AnyTogglesOn() const {
    return ActiveToggle() != nullptr;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : m_toggles)
        if (t->isOn) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    const bool allow = allowSwitchOff;
    // Otherwise Toggle::Set would keep the last one on.
    allowSwitchOff = true;
    std::vector<Ref<Toggle>> on;
    for (Toggle* t : m_toggles)
        if (t->isOn) on.emplace_back(t);
    for (auto& r : on)
        if (Toggle* t = r.Get()) t->SetIsOn(false);
    allowSwitchOff = allow;
}

} // namespace engine::ui
