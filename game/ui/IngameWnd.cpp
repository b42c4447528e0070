/*
 * Runs the overlay shown during a level. OnOpen finds the widgets, hooks up the pause button and
 * the application's pause event, and copies the star thresholds from the game manager.
 * UpdateProgress is then fed the run's progress, which it stores in the current song, draws on the
 * bar and checks against the next unlit star. m_starIndex moves forward one star at a time, so the
 * thresholds are expected in ascending order.
 */
#include "game/ui/IngameWnd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/data/SongData.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/GlobalFunc.h"
#include "game/shell/SoundManager.h"
#include "game/shell/Utils.h"
#include "game/ui/ComStar.h"
#include "game/ui/LevelScreenReport.h"
#include "game/ui/PauseWnd.h"
#include "game/ui/ReviveWnd.h"
#include "game/ui/WindowCallback.h"

namespace TernGames {

namespace {
// Accepts null, so a template lacking one of the controls still opens.
void MoveDown(engine::GameObject* go, float by) {
    if (go) TernGameLibs::Utils::MoveDownUI(engine::ui::RectTransform::Of(go), by);
}
} // namespace

bool IngameWnd::OnOpen() {
    m_pauseBtnGo.Reset(Control("PauseBtn"));
    for (int k = 1; k <= kStars; ++k) {
        engine::GameObject* go = Control("StarBg" + std::to_string(k));
        ComStar* star = go ? go->GetComponent<ComStar>() : nullptr;
        if (!star) TernGameLibs::GameLog::Error("IngameWnd: no ComStar on StarBg{0}", k);
        // The slot is set even when the star was not found, so slot k - 1 always belongs to StarBg
        // k.
        m_comStars[static_cast<size_t>(k - 1)].Reset(star);
        MoveDown(go, kMoveDown);
    }
    // The stars' backdrop moves with them.
    MoveDown(Control("StarPill"), kMoveDown);
    if (engine::GameObject* fill = Control("ProgressFill"))
        m_progressFill.Reset(fill->GetComponent<engine::ui::Image>());
    if (auto* f = m_progressFill.Get()) f->SetFillAmount(0.f);

    engine::ui::Button* btn = m_pauseBtnGo ? m_pauseBtnGo->GetComponent<engine::ui::Button>() : nullptr;
    if (btn)
        btn->onClick.Add(WindowCallback<IngameWnd>::Plain(this, &IngameWnd::OnPauseBtn));
    else
        TernGameLibs::GameLog::Error("IngameWnd: no PauseBtn button");
    if (engine::GameObject* go = WndObject()) {
        // The world's event can outlast this window, so the handler holds a weak pointer and does
        // nothing once the window is gone.
        std::weak_ptr<IWindow> weak = weak_from_this();
        go->GetWorld().onApplicationPause.Add(engine::Delegate<void(bool)>::Owned(go, [weak](bool paused) {
            if (auto w = WindowCallback<IngameWnd>::Live(weak)) w->OnApplicationPause(paused);
        }));
    }
    // Has to follow the loop above, which fills the star slots it writes to.
    SetStarPos();
    LevelScreenReport::PageShow("IngameWnd");
    MoveDown(m_pauseBtnGo.Get(), kMoveDown);
    return Window<IngameWnd>::OnOpen();
}

void IngameWnd::SetStarPos() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Takes the smaller of the two counts, so a song with fewer than three values leaves the
    // remaining stars untouched and extra values are ignored.
    const size_t n = std::min<size_t>(gm->StarValues.size(), kStars);
    for (size_t i = 0; i < n; ++i)
        if (ComStar* star = m_comStars[i].Get()) {
            star->Threshold = gm->StarValues[i];
            star->ActiveStar(false);
        }
}

ComStar* IngameWnd::Star(int index) const {
    // An index outside 0 to 2 gives null, as does a slot whose star is missing.
    return index >= 0 && index < kStars ? m_comStars[static_cast<size_t>(index)].Get() : nullptr;
}

void IngameWnd::UpdateProgress(float value, float m_passTime) {
    GameManager* gm = GameManager::Instance();
    if (auto song = gm ? gm->CurrentSongData() : nullptr) {
        // The song keeps the raw value; the clamping further down affects the bar alone.
        song->process = value;
        song->duration_time = m_passTime;
    }
    if (auto* f = m_progressFill.Get())
        f->SetFillAmount(std::isfinite(value) ? std::clamp(value, 0.f, 1.f) : 0.f);
    if (m_starIndex >= kStars) return;
    ComStar* star = m_comStars[static_cast<size_t>(m_starIndex)].Get();
    // Strictly greater, and one star per call. With thresholds 0.3, 0.6 and 0.9, a jump to 0.7
    // lights the first star now and the second on the next report; the third waits for a value
    // above 0.9.
    if (!star || !(value > star->Threshold)) return;
    star->ActiveStar(true);
    // StarCount is only ever raised here, and the sound goes with the raise. If it is already 2,
    // the first two stars light silently and the count stays at 2.
    if (gm && gm->StarCount < m_starIndex + 1) {
        gm->StarCount = m_starIndex + 1;
        if (auto* sound = TernGameLibs::SoundManager::Instance()) sound->PlaySound("settlement_star");
    }
    ++m_starIndex;
}

void IngameWnd::SetPauseBtnActive(bool active) {
    if (engine::GameObject* go = m_pauseBtnGo.Get()) go->SetActive(active);
}

bool IngameWnd::PauseBtnActive() const {
    engine::GameObject* go = m_pauseBtnGo.Get();
    return go && go->ActiveSelf();
}

void IngameWnd::OnApplicationPause(bool paused) {
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    // Only where the button itself could be pressed: not before the run, after its last note, on the
    // revive offer, or with the pause screen already up.
    if (!paused || !Visible() || !PauseBtnActive() || PauseWnd::Exist() || ReviveWnd::Exist() || !player ||
        !player->CanMove())
        return;
    // Goes through the button's own handler, so both ways of pausing stop the character and open
    // the same window.
    OnPauseBtn();
}

void IngameWnd::OnPauseBtn() {
    // The character is paused before the pause window opens. Without a character the error is
    // logged and the window opens all the same.
    if (IPlayer* player = PlayerMgr::Instance().CurrentPlayer())
        player->OnPause();
    else
        TernGameLibs::GameLog::Error("IngameWnd: no character to pause");
    GlobalFunc::OpenWnd<PauseWnd>();
}

} // namespace TernGames
