/*
 * Runs the pause dialog: OnOpen() wires the two buttons, fills in the texts and hides the in-level
 * pause button, which OnClose() brings back. Continue hands control to the current player and then
 * closes; back closes first and then ends the game through the GameManager. Missing controls or
 * managers are tolerated, most with an error in the log, so the dialog still opens.
 */
#include "game/ui/PauseWnd.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/SongData.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/Utils.h"
#include "game/ui/EventTriggerListener.h"
#include "game/ui/IngameWnd.h"
#include "game/ui/LevelScreenReport.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/UIMotion.h"
#include "game/ui/WindowCallback.h"

namespace TernGames {

namespace {
void SetLabel(engine::GameObject* go, const std::string& text) {
    if (auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr) t->SetText(text);
}
} // namespace

void PauseWnd::SetIngamePauseBtnActive(bool active) {
    // The in-level window may not exist, so Instance() is asked for only after Exist() says yes.
    if (IngameWnd::Exist()) IngameWnd::Instance()->SetPauseBtnActive(active);
}

bool PauseWnd::OnOpen() {
    if (engine::GameObject* go = Control("ContinueBtn"))
        EventTriggerListener::Get(go)->onPointerClick.Add(
            WindowCallback<PauseWnd>::Pointer(this, &PauseWnd::OnContinueBtn));
    else
        TernGameLibs::GameLog::Error("PauseWnd: no ContinueBtn");
    engine::GameObject* back = Control("BackBtn");
    if (back)
        EventTriggerListener::Get(back)->onPointerClick.Add(
            WindowCallback<PauseWnd>::Pointer(this, &PauseWnd::OnBackBtn));
    else
        TernGameLibs::GameLog::Error("PauseWnd: no BackBtn");

    LocalizationText::Set(Control("Title"), "pause");
    LocalizationText::Set(Control("ContinueText"), "resume");
    LocalizationText::Set(Control("BackText"), "home");
    GameManager* gm = GameManager::Instance();
    // With no manager or no song the label is set to an empty string, so no text from the template
    // stays in it.
    auto song = gm ? gm->CurrentSongData() : nullptr;
    SetLabel(Control("SongName"), song ? song->Name : std::string());

    SetIngamePauseBtnActive(false);
    LevelScreenReport::PageShow("PauseWnd");
    if (back) TernGameLibs::Utils::MoveDownUI(engine::ui::RectTransform::Of(back), kMoveDown);

    UIMotion::FadeIn(Control("Dim"));
    UIMotion::PopIn(Control("Panel"));
    return Window<PauseWnd>::OnOpen();
}

void PauseWnd::OnContinueBtn(engine::ui::PointerEventData& /*e*/) {
    // Holds the window alive until the handler returns, since Close() may drop the last other
    // reference to it.
    auto keep = shared_from_this();
    if (IPlayer* player = PlayerMgr::Instance().CurrentPlayer())
        player->OnContinue();
    else
        TernGameLibs::GameLog::Error("PauseWnd: no character to continue");
    Close();
}

void PauseWnd::OnBackBtn(engine::ui::PointerEventData& /*e*/) {
    auto keep = shared_from_this();
    // Closing comes before EndGame(), so the dialog is already on its way out when the run is torn
    // down.
    Close();
    if (GameManager* gm = GameManager::Instance()) gm->EndGame();
}

bool PauseWnd::OnClose() {
    SetIngamePauseBtnActive(true);
    return Window<PauseWnd>::OnClose();
}

} // namespace TernGames
