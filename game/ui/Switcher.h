#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace TernGames {

// A two-state visual: shows turnOn while on, turnOff while off.
class Switcher : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override { SetState(); }

    bool IsOn() const { return _IsOn; }
    void SetIsOn(bool on) {
        _IsOn = on;
        SetState();
    }
    void SetState();

    engine::ObjectRef turnOn;
    engine::ObjectRef turnOff;
    bool _IsOn = true;
};

} // namespace TernGames
