#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/ui/UIItem.h"

namespace engine::ui {
class Text;
}

namespace TernGames {

// Two arrows that cycle the interface language through the language table's list, showing each
// language's own name. Tests can plug other languages in through Languages().
class UILangSwitcher : public UIItem {
public:
    struct LanguageHooks {
        std::function<std::vector<std::string>()> supported;
        std::function<std::string()> current;
        std::function<void(const std::string&)> set;
        std::function<void()> initLanguage;
        std::function<std::string(const std::string&)> show; // the label for a language (its name when unset)
    };
    static LanguageHooks& Languages();

    std::string TemplateName() const override { return "UILangSwitcher"; }
    bool Initialize() override;

    void clickLangUp(engine::ui::PointerEventData& e);
    void clickLangDown(engine::ui::PointerEventData& e);
    void ClickMask() {}
    // Moves by `step` through the list with wrap-around; nothing for an empty list.
    void Step(int step);
    // Shows the current language's name.
    void ShowCurrent();

    engine::GameObject* buttonUp = nullptr;
    engine::GameObject* buttonDown = nullptr;
    engine::ui::Text* text = nullptr;

protected:
    friend class UIItem;
    UILangSwitcher() = default;
};

} // namespace TernGames
