#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine::ui {
class Toggle;
}

namespace TernGames {

// A menu tab: its enabled and disabled looks and a red dot.
class UIMainMenuToggle : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::ui::Toggle* toggle() const { return m_toggle; }
    void SetEnable(bool enable);
    void SetRedPoint(bool active);

    engine::ObjectRef m_enableGo;
    engine::ObjectRef m_disableGo;
    engine::ObjectRef m_redPointGo;

private:
    engine::ui::Toggle* m_toggle = nullptr;
};

} // namespace TernGames
