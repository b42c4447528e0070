#pragma once
#include "engine/core/DelegateList.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"

namespace engine::ui {

class ToggleGroup;

// An on/off switch: a click flips it; `graphic` (a check mark object) shows while it is on. In a group,
// switching one on switches the others off, and the last one on cannot be switched off unless the
// group allows it.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Toggle() = default;
    Toggle(const Toggle& o) : Selectable(o), isOn(o.isOn), graphic(o.graphic), group(o.group) {}

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    bool isOn = false;
    ObjectRef graphic;
    ComponentRef<ToggleGroup> group;
    DelegateList<bool> onValueChanged;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void Show();
    ToggleGroup* m_registered = nullptr;
};

} // namespace engine::ui
