/*
 * Turns clicks on two buttons into steps through a list of languages and keeps a label in line
 * with the choice. Both buttons end in Step, which reads the list and the current language through
 * a set of hooks, applies the neighbour, relabels and then calls initLanguage.
 */
#include "game/ui/UILangSwitcher.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/data/LanguagesManager.h"
#include "game/ui/EventTriggerListener.h"

namespace TernGames {

UILangSwitcher::LanguageHooks& UILangSwitcher::Languages() {
    static LanguageHooks hooks;
    return hooks;
}

namespace {
// The language manager, unless a test has put its own languages in.
UILangSwitcher::LanguageHooks Effective() {
    UILangSwitcher::LanguageHooks h = UILangSwitcher::Languages();
    // The supported hook decides for the whole set: once it is given, the others are returned as
    // they are, even empty, which is why callers test each one before use.
    if (h.supported) return h;
    h.supported = [] { return LanguagesManager::Instance().SupportedList(); };
    h.current = [] { return LanguagesManager::Instance().Language(); };
    h.set = [](const std::string& l) { LanguagesManager::Instance().SetLanguage(l); };
    h.initLanguage = [] { LanguagesManager::Instance().InitLanguage(); };
    h.show = [](const std::string& l) {
        const std::string shown = LanguagesManager::Instance().ShowName(l);
        return shown.empty() ? l : shown;
    };
    return h;
}
} // namespace

bool UILangSwitcher::Initialize() {
    UIItem::Initialize();
    buttonUp = Control("ButtonUp");
    buttonDown = Control("ButtonDown");
    engine::GameObject* label = Control("Text");
    text = label ? label->GetComponent<engine::ui::Text>() : nullptr;
    if (auto* l = EventTriggerListener::Get(buttonUp)) {
        // Clearing first keeps a repeated Initialize from adding a second handler, which would
        // make one click step twice.
        l->onPointerClick.Clear();
        l->onPointerClick.Add([this](engine::ui::PointerEventData& e) { clickLangUp(e); });
    }
    if (auto* l = EventTriggerListener::Get(buttonDown)) {
        l->onPointerClick.Clear();
        l->onPointerClick.Add([this](engine::ui::PointerEventData& e) { clickLangDown(e); });
    }
    ShowCurrent();
    return true;
}

void UILangSwitcher::clickLangUp(engine::ui::PointerEventData&) {
    Step(-1);
}
void UILangSwitcher::clickLangDown(engine::ui::PointerEventData&) {
    Step(1);
}

void UILangSwitcher::ShowCurrent() {
    const LanguageHooks h = Effective();
    if (!text || !h.current) return;
    const std::string now = h.current();
    text->SetText(h.show ? h.show(now) : now);
}

void UILangSwitcher::Step(int step) {
    const LanguageHooks h = Effective();
    const std::vector<std::string> list = h.supported ? h.supported() : std::vector<std::string>{};
    if (list.empty()) return;
    const std::string now = h.current ? h.current() : std::string();
    auto it = std::find(list.begin(), list.end(), now);
    const int n = static_cast<int>(list.size());
    const int at = it == list.end() ? 0 : static_cast<int>(it - list.begin());
    // Adding n before the second remainder keeps the index from going negative: with 3 languages,
    // index 0 and step -1 give (-1 + 3) % 3 = 2, the last one. A current language not in the list
    // counts as index 0.
    const std::string& next = list[static_cast<size_t>(((at + step) % n + n) % n)];
    if (h.set) h.set(next);
    if (text) text->SetText(h.show ? h.show(next) : next);
    if (h.initLanguage) h.initLanguage();
}

} // namespace TernGames
