#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Text.h"

namespace TernGames {

// Keeps a background the size of its text plus margins: every time the text is laid out anew, this
// object's rectangle becomes (text width + left + right, text height + bottom + top).
class UISizeAutoChange : public engine::Component {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    engine::ComponentRef<engine::ui::Text> target;
    float top = 0.f, bottom = 0.f, left = 0.f, right = 0.f;

    void OnTextRebuilt();

private:
    engine::Ref<engine::ui::Text> m_listening;
};

} // namespace TernGames
