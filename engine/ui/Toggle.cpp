/*
 * Flips an on/off flag from clicks, submits or code and keeps the mark object, the group and
 * listeners in step. Changes made through this class meet in Set, while the group switches
 * siblings off directly. m_registered is the group that holds this toggle now, and SetGroup
 * changes it together with `group`.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine::ui {

void Toggle::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("isOn", isOn);
    v("graphic", graphic);
    v("group", group);
}

void Toggle::OnEnable() {
    // A group read through Fields isn't joined yet; this does the registering.
    if (ToggleGroup* g = group.Get(); g && g != m_registered) SetGroup(g);
}

void Toggle::Start() {
    Selectable::Start();
    Show();
}

void Toggle::OnDestroy() {
    // The group holds plain pointers, so it must forget this one before it goes.
    if (m_registered) m_registered->Unregister(this);
    m_registered = nullptr;
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (m_registered == g) return;
    if (m_registered) m_registered->Unregister(this);
    m_registered = g;
    group.Set(g);
    if (g) {
        g->Register(this);
        if (isOn) g->NotifyToggleOn(this);
    }
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (isOn == on) return;
    // The group keeps one on unless it allows none.
    if (!on && m_registered && !m_registered->allowSwitchOff && m_registered->ActiveToggle() == this) return;
    isOn = on;
    Show();
    // Siblings go off, with their callbacks, before this toggle's own callback runs.
    if (on && m_registered) m_registered->NotifyToggleOn(this);
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::Show() {
    if (GameObject* g = graphic.Get()) g->SetActive(isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn);
}
void Toggle::OnSubmit(BaseEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn);
}

} // namespace engine::ui
