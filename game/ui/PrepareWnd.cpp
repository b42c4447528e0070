/*
 * Runs the tap-to-play screen, which ends by a start tap or a back tap. OnOpen() wires both
 * buttons and starts LoadCheck(), which keeps the back button hidden until no covering window is
 * left. A start tap goes through StartGame() to StartGameRoutine(), which a frame later closes the
 * screen and starts the player; a back tap returns to the song list. m_leaving is set by whichever
 * tap is accepted first and shuts out the rest. The routines run on the GameManager and hold the
 * window weakly.
 */
#include "game/ui/PrepareWnd.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticDataHelper.h"
#include "game/data/DataManager.h"
#include "game/data/SongData.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/Utils.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/LevelScreenReport.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/UIMotion.h"
#include "game/ui/WindowCallback.h"

namespace TernGames {

namespace {
void SetLabel(engine::GameObject* go, const char* key) {
    LocalizationText::Set(go, key);
}
} // namespace

bool PrepareWnd::CoveringWindowExists() {
    for (const auto& w : AllWindows()) {
        // Entries that are empty or have no object do not count as covering.
        if (!w || !w->WndObject()) continue;
        const std::string name = w->TemplateName();
        if (name == "SongListWnd" || name == "SettlementWnd") return true;
    }
    return false;
}

bool PrepareWnd::OnOpen() {
    if (engine::GameObject* start = Control("StartBtn"))
        EventTriggerListener::Get(start)->onPointerClick.Add(
            WindowCallback<PrepareWnd>::Pointer(this, &PrepareWnd::OnStartBtn));
    else
        TernGameLibs::GameLog::Error("PrepareWnd: no StartBtn");
    // Kept as a member because LoadCheck() needs the button again after OnOpen() has returned.
    m_backBtnGo.Reset(Control("BackBtn"));
    if (engine::GameObject* back = m_backBtnGo.Get()) {
        EventTriggerListener::Get(back)->onPointerClick.Add(
            WindowCallback<PrepareWnd>::Pointer(this, &PrepareWnd::OnClickBackBtn));
        // Hidden until LoadCheck() finds the screen uncovered; ShowBackBtn() is what turns it on.
        back->SetActive(false);
    }
    SetLabel(Control("HintText"), "tap_to_play");
    SetLabel(Control("SubText"), "drag_left_and_right_to_steer");

    DataManager::SetIsFirstStart(false);
    LevelScreenReport::PageShow("PrepareWnd");

    GameManager* gm = GameManager::Instance();
    // A routine needs an active owner to run on. Without one nothing would ever reveal the back
    // button, so the other branch shows it directly.
    if (gm && gm->GetGameObject()->ActiveInHierarchy()) {
        // Remembered so that OnClose() stops the routines on the object that runs them.
        m_corOwner.Reset(gm);
        m_cor = gm->StartRoutine(LoadCheck(weak_from_this()));
    } else {
        TernGameLibs::GameLog::Error("PrepareWnd: no game manager; the back button shows at once");
        ShowBackBtn();
    }
    if (engine::GameObject* back = m_backBtnGo.Get())
        TernGameLibs::Utils::MoveDownUI(engine::ui::RectTransform::Of(back), kMoveDown);

    UIMotion::FadeIn(Control("Hint"));
    UIMotion::Pulse(Control("HintPill"), 1.06f, 0.7f);
    UIMotion::Ripple(Control("TapRipple"), 0.5f, 1.15f, 1.2f);
    return Window<PrepareWnd>::OnOpen();
}

void PrepareWnd::ShowBackBtn() {
    if (engine::GameObject* back = m_backBtnGo.Get()) back->SetActive(true);
}

engine::Routine PrepareWnd::LoadCheck(std::weak_ptr<IWindow> self) {
    // Checked before the first wait: if nothing covers the screen, the button does not wait for
    // another frame.
    while (CoveringWindowExists())
        co_await engine::NextFrame();
    if (auto w = WindowCallback<PrepareWnd>::Live(self)) {
        w->ShowBackBtn();
        // The routine is about to end, so OnClose() must find no handle to stop.
        w->m_cor = {};
    }
}

void PrepareWnd::OnStartBtn(engine::ui::PointerEventData& /*e*/) {
    StartGame();
}

void PrepareWnd::StartGame() {
    if (m_leaving) return; // one run per screen: a second tap, or a tap after back, does nothing
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    // A tap refused here leaves m_leaving false, so the player can simply tap again.
    if (!player || !player->EnterGameRotateComplete()) return; // still turning towards the road
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->GetGameObject()->ActiveInHierarchy()) {
        TernGameLibs::GameLog::Error("PrepareWnd: no game manager to start the run");
        return;
    }
    // Set before the routine starts, since its one-frame wait would otherwise let a second tap
    // start another run.
    m_leaving = true;
    m_startCor = gm->StartRoutine(StartGameRoutine(weak_from_this()));
}

engine::Routine PrepareWnd::StartGameRoutine(std::weak_ptr<IWindow> self) {
    co_await engine::NextFrame();
    // Closed meanwhile (the run was cleared): nothing to start.
    auto w = WindowCallback<PrepareWnd>::Live(self);
    if (!w) co_return;
    // Cleared before Close(), or OnClose() would try to stop the very routine that is calling it.
    w->m_startCor = {};
    auto song = GameManager::Instance()->CurrentSongData();
    AnalyticDataHelper::TapToPlay({{"character_id", "1"},
                                   {"song_name", song ? song->Name : std::string()},
                                   {"song_id", song ? song->SongId : 0}});
    w->Close();
    // The manager is fetched again after Close() and the player starts last, when this screen has
    // been told to go.
    if (GameManager* gm = GameManager::Instance()) gm->PlayerStart();
}

void PrepareWnd::OnClickBackBtn(engine::ui::PointerEventData& /*e*/) {
    if (m_leaving) return;
    engine::GameObject* back = m_backBtnGo.Get();
    if (!back || !back->ActiveInHierarchy()) return;
    m_leaving = true;
    // Leaving the level may close this window too, so the reference keeps it valid for the Close()
    // below.
    auto keep = shared_from_this();
    if (GameManager* gm = GameManager::Instance()) gm->EndGameReturnSongList();
    Close();
}

bool PrepareWnd::OnClose() {
    // m_corOwner is a Ref, so if the manager is gone there is nothing to stop and only the handles
    // are cleared.
    if (GameManager* owner = m_corOwner.Get()) {
        if (m_cor) owner->StopRoutine(m_cor);
        if (m_startCor) owner->StopRoutine(m_startCor);
    }
    m_cor = {};
    m_startCor = {};
    return Window<PrepareWnd>::OnClose();
}

} // namespace TernGames
