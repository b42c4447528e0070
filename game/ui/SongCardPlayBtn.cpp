/*
 * Keeps a card's play, pause and download icons and its progress ring in step with the song bound
 * to it. SetSongData binds a song; a click starts a preview through MusicCtrl or pauses the one
 * that is sounding. The "ChangePlaySong" message makes the card compare its song with the game
 * manager's current one. While progress is followed, UpdateProgress runs from the game manager's
 * update actions and takes itself off once the progress is no longer above zero.
 */
#include "game/ui/SongCardPlayBtn.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/data/SongData.h"
#include "game/level/GameManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MusicCtrl.h"

namespace TernGames {

using TernGameLibs::GameLog;
using TernGameLibs::SoundManager;

namespace {
void Show(const engine::ObjectRef& r, bool on) {
    if (engine::GameObject* go = r.Get()) go->SetActive(on);
}
} // namespace

void SongCardPlayBtn::Fields(engine::FieldVisitor& v) {
    v("m_startGo", m_startGo);
    v("m_pauseGo", m_pauseGo);
    v("m_progressImg", m_progressImg);
    v("m_button", m_button);
    v("m_downLoadGo", m_downLoadGo);
}

void SongCardPlayBtn::Awake() {
    if (engine::ui::Image* ring = m_progressImg.Get()) ring->SetFillAmount(0.f);
    // A button set through the fields wins; otherwise the one found from this component is used.
    if (!m_button.Get()) m_button.Set(GetComponent<engine::ui::Button>());
    if (engine::ui::Button* b = m_button.Get())
        b->onClick.Add(engine::Action::Bind(this, &SongCardPlayBtn::OnClickStart));
    Show(m_startGo, true);
    Show(m_pauseGo, false);
    Show(m_downLoadGo, false);
}

void SongCardPlayBtn::Start() {
    GetWorld().Bus().AddListener(
        "ChangePlaySong", engine::MessageBus::Listener::Bind(this, &SongCardPlayBtn::OnChangePlaySong));
}

void SongCardPlayBtn::OnDestroy() {
    GetWorld().Bus().RemoveListener(
        "ChangePlaySong", engine::MessageBus::Listener::Bind(this, &SongCardPlayBtn::OnChangePlaySong));
    RemoveProgressAction();
}

void SongCardPlayBtn::AddProgressAction() {
    if (m_followsProgress) return;
    if (GameManager* gm = GameManager::Instance()) {
        gm->AddUpdateAction(engine::Action::Bind(this, &SongCardPlayBtn::UpdateProgress));
        m_followsProgress = true;
    }
}

void SongCardPlayBtn::RemoveProgressAction() {
    if (!m_followsProgress) return;
    // Cleared before the manager is looked up, so the card counts as not following even when there
    // is no manager left.
    m_followsProgress = false;
    if (GameManager* gm = GameManager::TryInstance())
        gm->RemoveUpdateAction(engine::Action::Bind(this, &SongCardPlayBtn::UpdateProgress));
}

void SongCardPlayBtn::SetSongData(const std::shared_ptr<TernGames::SongData>& song) {
    m_songData = song;
    // The previous song's following ends before the new progress is read. A progress of 0.4 fills
    // the ring to 0.4 and starts following again; 0 or below does not.
    RemoveProgressAction();
    const float progress = song ? song->downLoadProgress : -1.f;
    if (engine::ui::Image* ring = m_progressImg.Get()) ring->SetFillAmount(progress);
    if (progress > 0.f) AddProgressAction();
    // Bound (or re-bound) to a song: pause shows only while that song is the one actually playing.
    if (IsCurrent() && SoundManager::TryInstance() && SoundManager::TryInstance()->GetIsPlaying()) {
        SetIsPlay();
    } else {
        m_isPlay = false; // a recycled card must not keep the previous song's pause
        SetNoPlay();
    }
}

// Compares ids, not pointers, so two data objects with the same SongId count as one song. Without
// a bound song, a manager or a current song the answer is false.
bool SongCardPlayBtn::IsCurrent() const {
    if (!m_songData) return false;
    GameManager* gm = GameManager::Instance();
    std::shared_ptr<TernGames::SongData> current = gm ? gm->CurrentSongData() : nullptr;
    return current && current->SongId == m_songData->SongId;
}

void SongCardPlayBtn::CheckPlay() {
    if (IsCurrent())
        SetIsPlay();
    else
        SetNoPlay();
}

void SongCardPlayBtn::OnChangePlaySong(const std::any&) {
    CheckPlay();
}

// Returns true when the card changes to playing; a repeated call leaves the icons alone and
// returns false.
bool SongCardPlayBtn::SetIsPlay() {
    if (m_isPlay) return false;
    m_isPlay = true;
    Show(m_startGo, false);
    Show(m_pauseGo, true);
    Show(m_downLoadGo, false);
    return true;
}

// Has no early return, unlike SetIsPlay, so each call looks again at whether the audio is there
// and picks the play or the download icon by it.
void SongCardPlayBtn::SetNoPlay() {
    if (m_songData) m_songData->IsPlay = false;
    m_isPlay = false;
    Show(m_pauseGo, false);
    const bool downloaded = m_songData && m_songData->DownLoaded();
    Show(m_startGo, downloaded);
    Show(m_downLoadGo, !downloaded);
}

void SongCardPlayBtn::UpdateProgress() {
    const float progress = m_songData ? m_songData->downLoadProgress : -1.f;
    if (engine::ui::Image* ring = m_progressImg.Get()) ring->SetFillAmount(progress);
    if (progress <= 0.f) RemoveProgressAction();
}

void SongCardPlayBtn::PauseMusic() {
    GameManager* gm = GameManager::Instance();
    SoundManager* sound = SoundManager::Instance();
    std::shared_ptr<TernGames::SongData> current = gm ? gm->CurrentSongData() : nullptr;
    // The position is saved on the current song before StopMusic, while the source still holds it.
    if (current && sound && sound->audioSource)
        current->timeWhilePause = static_cast<float>(sound->audioSource->GetTime());
    MusicCtrl::Overtake(); // a preview still on its way must not start the music again
    if (sound) sound->StopMusic();
    SetNoPlay();
}

void SongCardPlayBtn::OnClickStart() {
    if (!m_songData) {
        GameLog::Error("SongData==null");
        return;
    }
    if (m_songData->importing) return; // its ring shows the import; there is nothing to hear yet
    SoundManager* sound = SoundManager::Instance();
    // Being current is not enough to pause: a current song that is silent goes on to
    // TryMusicStart.
    if (IsCurrent() && sound && sound->GetIsPlaying()) {
        PauseMusic();
        return;
    }
    MusicCtrl::Create()->TryMusicStart(m_songData, TrySongData{m_songData->SongId, m_songData->File},
                                       [](float) {});
    if (!m_songData->DownLoaded()) AddProgressAction();
}

} // namespace TernGames
