#include "game/ui/LoadingWnd.h"

#include <algorithm>
#include <cmath>

#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/level/GameManager.h"
#include "game/shell/Utils.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/StartUpWnd.h"
#include "game/ui/UIMotion.h"
#include "game/ui/WindowCallback.h"

namespace TernGames {

bool LoadingWnd::OnOpen() {
    if (engine::GameObject* img = Control("ProcessImg"))
        m_processImg.Reset(img->GetComponent<engine::ui::Image>());
    m_backBtnGo.Reset(Control("BackBtn", true));
    if (engine::GameObject* txt = Control("PercentText"))
        m_percentTxt.Reset(txt->GetComponent<engine::ui::Text>());
    if (engine::GameObject* back = m_backBtnGo.Get()) {
        EventTriggerListener::Get(back)->onPointerClick.Add(
            WindowCallback<LoadingWnd>::Pointer(this, &LoadingWnd::OnBackBtn));
        // Below the coin bar, which sits lower on tall screens.
        TernGameLibs::Utils::MoveDownUI(engine::ui::RectTransform::Of(back), kMoveDown);
    } else
        TernGameLibs::GameLog::Error("LoadingWnd: no BackBtn");
    if (!m_processImg) TernGameLibs::GameLog::Error("LoadingWnd: no ProcessImg");
    UpdateInfoText();
    // Draws the stored fraction on the widgets just found, as a value set before they were looked
    // up could not be shown.
    UpdateSlider(m_currentSliderValue);
    UIMotion::FadeIn(Control("Content"));
    return Window<LoadingWnd>::OnOpen();
}

void LoadingWnd::UpdateSlider(float value) {
    // Clamping does not remove a NaN, so it is caught first; infinity becomes 0 as well, not 1.
    if (!std::isfinite(value)) value = 0.f;
    m_currentSliderValue = std::clamp(value, 0.f, 1.f);
    if (auto* img = m_processImg.Get()) img->SetFillAmount(m_currentSliderValue);
    // Rounded to the nearest whole percent: 0.456 shows as 46%. So 100% can appear from 0.995 on,
    // slightly before the load is complete.
    if (auto* t = m_percentTxt.Get())
        t->SetText(std::to_string(static_cast<int>(std::lround(std::clamp(m_currentSliderValue, 0.f, 1.f) * 100.f))) + "%");
}

void LoadingWnd::SetBackBtnActive(bool active) {
    engine::GameObject* back = m_backBtnGo.Get();
    if (back && back->ActiveSelf() != active) back->SetActive(active);
    // The back button comes when the wait is long; with nothing of the song in by then, the server is not
    // answering: say so above the button. The load itself gives up on its own time.
    const bool notFetched = active && m_currentSliderValue <= 0.f;
    if (notFetched == m_showsNotFetched) return;
    m_showsNotFetched = notFetched;
    if (notFetched)
        LocalizationText::Set(Control("InfoText"), kNotFetchedKey);
    else
        UpdateInfoText();
}

void LoadingWnd::UpdateInfoText() {
    LocalizationText::Set(Control("InfoText"), "use_headphones_for_best_experience");
}

int LoadingWnd::LoadingWndTipShowedNum() const {
    return engine::Prefs().GetInt(kTipShowedNumKey, 0);
}

void LoadingWnd::OnBackBtn(engine::ui::PointerEventData& /*e*/) {
    // Only a visible button leaves; a tap that arrives as the load finishes is dropped.
    engine::GameObject* back = m_backBtnGo.Get();
    // Tests the whole hierarchy, so a button left on inside a hidden window does not count as
    // visible.
    if (!back || !back->ActiveInHierarchy()) return;
    if (GameManager* gm = GameManager::Instance())
        gm->LoadFailAndBack();
    else
        TernGameLibs::GameLog::Error("LoadingWnd: no game manager to go back with");
}

bool LoadingWnd::OnShow() {
    // Shown again for the next load: it starts from the beginning of its fade.
    if (WndObject() && !WndObject()->ActiveSelf()) UIMotion::FadeIn(Control("Content"));
    return Window<LoadingWnd>::OnShow();
}

bool LoadingWnd::OnHide() {
    // Cleared here so that the next load does not open on the old percentage or with a back button
    // before it is allowed.
    UpdateSlider(0.f);
    SetBackBtnActive(false);
    return Window<LoadingWnd>::OnHide();
}

bool LoadingWnd::OnClose() {
    UpdateSlider(0.f);
    return Window<LoadingWnd>::OnClose();
}

void LoadingWnd::OnActive() {
    Window<LoadingWnd>::OnActive();
}

} // namespace TernGames
