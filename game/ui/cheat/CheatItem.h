#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace TernGames {

// One row of the console's list: a tunable's label, its current value and an input with an apply
// button that stores a new value into it.
class CheatItem : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    int32_t Num() const { return m_num; }
    void SetNum(int32_t num) { m_num = num; }
    void OnClick();

    // The tunable of row `num`: 1 to 10 the game manager's, 11 and 12 the profile's; none otherwise.
    static std::optional<float> Read(int num);
    static bool Write(int num, float value);

    engine::ComponentRef<engine::ui::Text> m_nameTxt;
    engine::ComponentRef<engine::ui::Text> m_currentValueTxt;
    engine::ComponentRef<engine::ui::RectTransform> m_rts;
    engine::ObjectRef m_button;
    engine::ComponentRef<engine::ui::InputField> m_inputField;

private:
    int32_t m_num = 0;
};

} // namespace TernGames
