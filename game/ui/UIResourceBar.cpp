/*
 * Fills the coin count, flashes a gain text beside the gems and counts quick taps on the coin
 * area. Initialize finds the scene pieces first; the other methods work through those references
 * and tolerate a missing piece. The coin figure is read from DataManager when UpdateCoin runs, so
 * a change shows after the next call. A gain text is faded by a coroutine on the UI root, whose
 * handle is kept so that a newer gain can stop the older fade.
 */
#include "game/ui/UIResourceBar.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/UIRoot.h"

namespace TernGames {

namespace {

engine::ui::Text* LabelUnder(engine::GameObject* root, const char* name) {
    engine::GameObject* go = root ? UIItem::Control(name, root) : nullptr;
    return go ? go->GetComponent<engine::ui::Text>() : nullptr;
}

// Runs on the UI root, so it only holds references that notice the label going away.
engine::Routine FadeOutLabel(engine::Ref<engine::ui::Text> label) {
    co_await engine::WaitSeconds(2.0);
    engine::ui::Text* t = label.Get();
    if (!t) co_return;
    // Read after the two-second wait and before the first blend, so this is the colour the label
    // gets back once the fade ends.
    const glm::vec4 from = t->GetColor();
    const glm::vec4 to{1.f, 1.f, 1.f, 0.f};
    const double duration = 3.0;
    double elapsed = 0;
    while (elapsed < duration) {
        co_await engine::NextFrame();
        t = label.Get();
        if (!t) co_return;
        elapsed += t->GetWorld().Time().deltaTime;
        float k = static_cast<float>(std::min(1.0, elapsed / duration));
        // Fast at first, then slowing: halfway through, k = 0.5 gives 1 - 0.25 = 0.75, so three
        // quarters of the fade is already done.
        float eased = 1.f - (1.f - k) * (1.f - k); // out-quad
        t->SetColor(from + (to - from) * eased);
    }
    // The text is emptied along with restoring the colour, since full alpha would otherwise bring
    // the old gain back into view.
    if ((t = label.Get())) {
        t->SetText("");
        t->SetColor(from);
    }
}

} // namespace

bool UIResourceBar::Initialize() {
    starRoot = Control("StarRoot");
    gemRoot = Control("GemRoot");
    if (engine::GameObject* star = starRoot.Get())
        EventTriggerListener::Get(star)->onPointerClick.Add(
            engine::Delegate<void(engine::ui::PointerEventData&)>(
                [this](engine::ui::PointerEventData&) { OnCheatClick(); }));
    else
        engine::Log::Warn("[UIResourceBar] no StarRoot");
    m_starTxt = LabelUnder(starRoot.Get(), "value");
    m_diamondTxt = LabelUnder(gemRoot.Get(), "value");
    m_addDiamondTxt = LabelUnder(gemRoot.Get(), "addValue");
    if (auto* t = m_addDiamondTxt.Get()) {
        t->SetText("");
        m_addDiamondColor = t->GetColor();
    }
    CheckPlateform();
    UpdateCoin();
    return UIItem::Initialize();
}

void UIResourceBar::SetOpenCheatConsole(engine::Action open) {
    openCheatConsole = std::move(open);
}

void UIResourceBar::CheckPlateform() {
    // Moves the row on screens at least twice as tall as wide: 1080x2400 passes because 2400 >=
    // 2160, while 1080x1920 returns here. Only y changes below, so each piece keeps its x.
    if (engine::Screen::Height() < 2 * engine::Screen::Width()) return;
    for (engine::GameObject* go : {starRoot.Get(), Control("PlayCurrBtn")}) {
        if (!go) continue;
        auto* rt = engine::ui::RectTransform::Of(go);
        rt->SetAnchoredPosition({rt->GetAnchoredPosition().x, kTallScreenY});
    }
}

void UIResourceBar::UpdateCoin() {
    if (auto* t = m_starTxt.Get()) t->SetText(std::to_string(DataManager::CoinCount()));
}

engine::Transform* UIResourceBar::GetDiamondTF() const {
    engine::GameObject* icon = starRoot.Get() ? Control("icon", starRoot.Get()) : nullptr;
    return icon ? &icon->GetTransform() : nullptr;
}

void UIResourceBar::CacheAnchorPos() {
    if (SelfObject()) m_cacheAnchorPos = engine::ui::RectTransform::Of(SelfObject())->GetAnchoredPosition();
}

void UIResourceBar::ResetToCacheAnchorPos() {
    if (SelfObject()) engine::ui::RectTransform::Of(SelfObject())->SetAnchoredPosition(m_cacheAnchorPos);
}

void UIResourceBar::OnCheatClick() {
    engine::GameObject* self = SelfObject();
    if (!self) return;
    float now = static_cast<float>(self->GetWorld().Time().time);
    // The gap is measured from the previous tap, not from the first, so a slow tap restarts the
    // count at 1. The eighth tap in a run makes cheatNum 8, which exceeds 7; the count then
    // returns to 0 and another eight are needed.
    if (now - lastCheatClickTime > 1.f) {
        cheatNum = 1;
    } else if (++cheatNum > kCheatTaps) {
        cheatNum = 0;
        if (openCheatConsole)
            openCheatConsole();
        else
            engine::Log::Info("[UIResourceBar] cheat console not available");
    }
    lastCheatClickTime = now;
}

void UIResourceBar::SetAddDiamondText(const std::string& txt) {
    engine::ui::Text* label = m_addDiamondTxt.Get();
    if (!label) return;
    label->SetText(txt);
    label->SetColor(m_addDiamondColor); // a fade cut short must not leave the new text half gone
    UIRoot* root = UIRoot::Instance();
    if (!root) return;
    // An older fade still running would tint the new text and then blank it before its own time
    // was up.
    if (m_diamondTxtCor) root->StopRoutine(m_diamondTxtCor);
    m_diamondTxtCor = root->StartRoutine(FadeOutLabel(m_addDiamondTxt));
}

} // namespace TernGames
