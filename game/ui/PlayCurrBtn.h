#pragma once
#include <any>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace TernGames {

// The resource bar's button that plays the current song; it shows that song's name.
class PlayCurrBtn : public engine::Component {
public:
    engine::ComponentRef<engine::ui::Text> m_nameTxt;
    engine::ComponentRef<engine::ui::Button> m_button;
    engine::ComponentRef<engine::ui::RectTransform> m_nameTxtRts;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    void OnClick();

private:
    void OnChangePlaySong(const std::any&);
    void Refresh();
};

} // namespace TernGames
