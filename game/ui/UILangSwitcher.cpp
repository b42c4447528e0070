#include "game/ui/UILangSwitcher.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/ui/EventTriggerListener.h"

namespace TernGames {

UILangSwitcher::LanguageHooks& UILangSwitcher::Languages() {
    static LanguageHooks hooks;
    return hooks;
}

bool UILangSwitcher::Initialize() {
    UIItem::Initialize();
    buttonUp = Control("ButtonUp");
    buttonDown = Control("ButtonDown");
    engine::GameObject* label = Control("Text");
    text = label ? label->GetComponent<engine::ui::Text>() : nullptr;
    if (auto* l = EventTriggerListener::Get(buttonUp)) {
        l->onPointerClick.Clear();
        l->onPointerClick.Add([this](engine::ui::PointerEventData& e) { clickLangUp(e); });
    }
    if (auto* l = EventTriggerListener::Get(buttonDown)) {
        l->onPointerClick.Clear();
        l->onPointerClick.Add([this](engine::ui::PointerEventData& e) { clickLangDown(e); });
    }
    return true;
}

void UILangSwitcher::clickLangUp(engine::ui::PointerEventData&) {
    Step(-1);
}
void UILangSwitcher::clickLangDown(engine::ui::PointerEventData&) {
    Step(1);
}

void UILangSwitcher::Step(int step) {
    const LanguageHooks& h = Languages();
    const std::vector<std::string> list = h.supported ? h.supported() : std::vector<std::string>{};
    if (list.empty()) return;
    const std::string now = h.current ? h.current() : std::string();
    auto it = std::find(list.begin(), list.end(), now);
    const int n = static_cast<int>(list.size());
    const int at = it == list.end() ? 0 : static_cast<int>(it - list.begin());
    const std::string& next = list[static_cast<size_t>(((at + step) % n + n) % n)];
    if (h.set) h.set(next);
    if (text) text->SetText(next);
    if (h.initLanguage) h.initLanguage();
}

} // namespace TernGames
