#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/ui/UIItem.h"

namespace engine::ui {
class Text;
}

namespace TernGames {

// Two arrows that cycle the interface language through the supported list. The localisation side
// plugs itself in through Languages().
class UILangSwitcher : public UIItem {
public:
    struct LanguageHooks {
        std::function<std::vector<std::string>()> supported;
        std::function<std::string()> current;
        std::function<void(const std::string&)> set;
        std::function<void()> initLanguage;
    };
    static LanguageHooks& Languages();

    std::string TemplateName() const override { return "UILangSwitcher"; }
    bool Initialize() override;

    void clickLangUp(engine::ui::PointerEventData& e);
    void clickLangDown(engine::ui::PointerEventData& e);
    void ClickMask() {}
    // Moves by `step` through the list with wrap-around; nothing for an empty list.
    void Step(int step);

    engine::GameObject* buttonUp = nullptr;
    engine::GameObject* buttonDown = nullptr;
    engine::ui::Text* text = nullptr;

protected:
    friend class UIItem;
    UILangSwitcher() = default;
};

} // namespace TernGames
