/*
 * Turns key presses into pointer taps on whichever button fits the screen that is showing. Update
 * reads the keys, BackButton and MainButton walk the windows in order of priority, and Tap presses
 * the result. Work is spread over frames through two members: m_releaseNext lifts a press on the
 * following Update, and m_previewNext taps a song card the frame after it was scrolled into view.
 * NeighbourSong picks that card, starting from what TapPreview last remembered.
 */
#include "game/ui/DesktopKeys.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/data/SongData.h"
#include "game/data/UILocalization.h"
#include "game/level/GameManager.h"
#include "game/ui/CalibrationWnd.h"
#include "game/ui/ConsentWnd.h"
#include "game/ui/HintBoxWnd.h"
#include "game/ui/IngameWnd.h"
#include "game/ui/LoadingWnd.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/PauseWnd.h"
#include "game/ui/PlayCurrBtn.h"
#include "game/ui/PointerTap.h"
#include "game/ui/PrepareWnd.h"
#include "game/ui/ReviveWnd.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SettingsWnd.h"
#include "game/ui/SettlementWnd.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/StartUpWnd.h"

namespace TernGames {
namespace {

// Gives the named control only if its window exists and is visible and the control itself is
// active in the hierarchy. A null therefore means "not on screen", and callers move on to the next
// candidate.
template <class W> engine::GameObject* Shown(const char* control) {
    if (!W::Exist() || !W::Instance()->Visible()) return nullptr;
    engine::GameObject* go = W::Instance()->Control(control);
    return go && go->ActiveInHierarchy() ? go : nullptr;
}

ScrollViewExpand* SongList() {
    return SongListWnd::Exist() ? SongListWnd::Instance()->ScrollView() : nullptr;
}

// The index is checked against both the list's item count and its data, as the two are separate
// values. An entry that is not a SongData also comes back as null, so callers test the result for
// each row.
std::shared_ptr<SongData> SongAt(ScrollViewExpand& list, int index) {
    auto& data = list.Data();
    if (index < 0 || index >= list.ItemCount() || index >= static_cast<int>(data.size())) return nullptr;
    return std::dynamic_pointer_cast<SongData>(data[static_cast<size_t>(index)].TableItem);
}

} // namespace

engine::GameObject* DesktopKeys::BackButton() {
    // Top screen first: the consent question sits over whatever is open; Escape declines, the safe
    // answer. The revive screen has its own countdown and no back.
    if (auto* go = Shown<ConsentWnd>("DenyBtn")) return go;
    // Stops the search instead of moving on, so Escape cannot reach a button of a window under the
    // revive screen. OnSongList is false then too, so the key does nothing.
    if (ReviveWnd::Exist()) return nullptr;
    if (auto* go = Shown<PauseWnd>("ContinueBtn")) return go;
    // A visible loading screen settles the answer: while its back button is inactive the result is
    // null, and the windows below are not tried. A loading window that is merely hidden is passed
    // over.
    if (LoadingWnd::Exist() && LoadingWnd::Instance()->Visible()) {
        engine::GameObject* back = LoadingWnd::Instance()->BackBtnGo();
        return back && back->ActiveInHierarchy() ? back : nullptr;
    }
    if (IngameWnd::Exist() && IngameWnd::Instance()->PauseBtnActive())
        if (auto* go = Shown<IngameWnd>("PauseBtn")) return go;
    if (auto* go = Shown<PrepareWnd>("BackBtn")) return go;
    if (auto* go = Shown<SettlementWnd>("BackBtn")) return go;
    if (auto* go = Shown<CalibrationWnd>("CloseBtn")) return go;
    // Back in the settings first leaves the reset's confirmation, then the settings.
    if (auto* go = Shown<SettingsWnd>("ConfirmCancelBtn")) return go;
    if (auto* go = Shown<SettingsWnd>("CloseBtn")) return go;
    return nullptr;
}

engine::GameObject* DesktopKeys::MainButton() const {
    if (auto* go = Shown<ConsentWnd>("AllowBtn")) return go;
    if (auto* go = Shown<ReviveWnd>("ContinueBtn")) return go;
    if (auto* go = Shown<PauseWnd>("ContinueBtn")) return go;
    if (auto* go = Shown<SettlementWnd>("NextBtn")) return go;
    if (auto* go = Shown<PrepareWnd>("StartBtn")) return go;
    if (SongListTakesKeys())
        if (auto* play = GetWorld().FindObjectOfType<PlayCurrBtn>())
            if (play->GetGameObject()->ActiveInHierarchy()) return play->GetGameObject();
    return nullptr;
}

bool DesktopKeys::OnSongList() {
    // Most windows rule the list out just by existing. The loading window counts only while
    // visible, because it can be hidden without being closed.
    if (!SongListWnd::Exist() || !SongListWnd::Instance()->Visible() || StartUpWnd::Exist()) return false;
    if (PrepareWnd::Exist() || SettlementWnd::Exist() || PauseWnd::Exist() || ReviveWnd::Exist()) return false;
    return !(LoadingWnd::Exist() && LoadingWnd::Instance()->Visible());
}

bool DesktopKeys::SongListTakesKeys() {
    if (!OnSongList() || CalibrationWnd::Exist() || ConsentWnd::Exist() || SettingsWnd::Exist()) return false;
    GameManager* gm = GameManager::TryInstance();
    return !(gm && (gm->IsLoadAndEnterGame() || gm->IsInGame)); // a song loading or being played
}

int DesktopKeys::NeighbourSong(int direction) const {
    ScrollViewExpand* list = SongList();
    if (!list || list->ItemCount() == 0) return -1;
    GameManager* gm = GameManager::TryInstance();
    const std::shared_ptr<SongData> current = gm ? gm->CurrentSongData() : nullptr;
    // Picks the song to count from, with 0 for none. Say song 7 is current and the keys preview 9:
    // m_keyFrom is 7 and m_keySong 9. While 7 stays current the next Down counts from 9. Once 9 or
    // some other song becomes current, m_keyFrom no longer matches and the current song is used
    // again.
    const int from = current && m_keySong != 0 && current->SongId == m_keyFrom ? m_keySong
                     : current                                                 ? current->SongId
                                                                               : 0;
    int at = -1;
    for (int i = 0; from != 0 && i < list->ItemCount() && at < 0; ++i)
        if (auto song = SongAt(*list, i); song && song->SongId == from) at = i;
    // Songs still being imported have nothing to preview; they are passed over.
    for (int i = at < 0 ? 0 : at + direction; i >= 0 && i < list->ItemCount(); i += direction < 0 ? -1 : 1)
        if (auto song = SongAt(*list, i); song && !song->importing) return i;
    return -1;
}

// Only a press that took effect schedules a release, so a null button or a refused press leaves
// nothing to undo.
void DesktopKeys::Tap(engine::GameObject* button) {
    if (button && PointerTap::Press(button)) m_releaseNext = true;
}

void DesktopKeys::TapPreview(int index) {
    ScrollViewExpand* list = SongList();
    auto* card = list ? dynamic_cast<NormalSongCard*>(list->CardAt(index)) : nullptr;
    SongCardPlayBtn* preview = card ? card->m_songCardPlayBtn.Get() : nullptr;
    if (!preview || !card->Song()) return;
    GameManager* gm = GameManager::TryInstance();
    const std::shared_ptr<SongData> current = gm ? gm->CurrentSongData() : nullptr;
    // Both ids are noted before the tap, since the tap can change which song is current and
    // NeighbourSong needs the one from before it.
    m_keyFrom = current ? current->SongId : 0;
    m_keySong = card->Song()->SongId;
    Tap(preview->GetGameObject());
}

void DesktopKeys::Update() {
    // The release comes before the Pressed test below, which could otherwise let a press made by
    // Tap hold off its own release. Returning here keeps press and release in separate frames, and
    // no key is read in this one.
    if (m_releaseNext) {
        PointerTap::Release();
        m_releaseNext = false;
        return;
    }
    if (PointerTap::Pressed()) return; // a scripted tap is under way
    if (m_previewNext >= 0) {
        // The card came into view last frame: its place on screen is settled now.
        const int index = m_previewNext;
        m_previewNext = -1;
        // Checked again because a frame has passed since the key press and another window may have
        // opened; the pending preview is then dropped.
        if (SongListTakesKeys()) TapPreview(index);
        return;
    }
    const double now = GetWorld().Time().realtimeSinceStartup;
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
        if (engine::GameObject* back = BackButton()) {
            Tap(back);
        } else if (OnSongList()) {
            // The first Escape arms the quit for kQuitConfirmSeconds. Pressed at 10.0 s, it is
            // armed until 12.0: a second press at 11.5 quits, while one at 12.5 shows the hint and
            // arms it again until 14.5.
            if (now <= m_quitArmedUntil) {
                GetWorld().RequestQuit();
            } else {
                m_quitArmedUntil = now + kQuitConfirmSeconds;
                HintBoxWnd::Show(UILocalization::Name("press_escape_again_to_quit"));
            }
        }
        return;
    }
    if (engine::Input::GetKeyDown(engine::Key::Space) || engine::Input::GetKeyDown(engine::Key::Return)) {
        Tap(MainButton());
        return;
    }
    if (engine::Input::GetKeyDown(engine::Key::F1)) {
        if (SongListTakesKeys())
            if (auto* gear = Shown<SongListWnd>("SettingsBtn")) Tap(gear);
        return;
    }
    const bool up = engine::Input::GetKeyDown(engine::Key::Up);
    if ((up || engine::Input::GetKeyDown(engine::Key::Down)) && SongListTakesKeys()) {
        const int index = NeighbourSong(up ? -1 : 1);
        if (ScrollViewExpand* list = SongList(); list && index >= 0) {
            list->ScrollIntoView(index);
            m_previewNext = index;
        }
    }
}

} // namespace TernGames
