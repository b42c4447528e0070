/*
 * Gives a menu tab its look: Awake caches the toggle on the same object, and the two setters
 * switch scene objects whose references come in through Fields.
 */
#include "game/ui/UIMainMenuToggle.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Toggle.h"

namespace TernGames {

void UIMainMenuToggle::Fields(engine::FieldVisitor& v) {
    v("m_enableGo", m_enableGo);
    v("m_disableGo", m_disableGo);
    v("m_redPointGo", m_redPointGo);
}

void UIMainMenuToggle::Awake() {
    m_toggle = GetComponent<engine::ui::Toggle>();
}

// The two looks are opposites, so switching one on switches the other off; an empty reference is
// skipped.
void UIMainMenuToggle::SetEnable(bool enable) {
    if (engine::GameObject* on = m_enableGo.Get()) on->SetActive(enable);
    if (engine::GameObject* off = m_disableGo.Get()) off->SetActive(!enable);
}

void UIMainMenuToggle::SetRedPoint(bool active) {
    if (engine::GameObject* dot = m_redPointGo.Get()) dot->SetActive(active);
}

} // namespace TernGames
