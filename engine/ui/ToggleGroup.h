#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace engine::ui {

class Toggle;

// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
public:
    ToggleGroup() = default;
    ToggleGroup(const ToggleGroup& o) : Component(o), allowSwitchOff(o.allowSwitchOff) {}
    void Fields(FieldVisitor& v) override;

    bool allowSwitchOff = false;

    void Register(Toggle* t);
    void Unregister(Toggle* t);
    // Switches the other toggles off (with notification).
    void NotifyToggleOn(Toggle* t);
    bool AnyTogglesOn() const;
    Toggle* ActiveToggle() const;
    void SetAllTogglesOff();
    const std::vector<Toggle*>& Toggles() const { return m_toggles; }

private:
    std::vector<Toggle*> m_toggles;
};

} // namespace engine::ui
