#include "app/AutoPlay.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/ScriptedSteering.h"
#include "app/SoakReport.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/data/SongData.h"
#include "game/level/GameManager.h"
#include "game/level/IPlayer.h"
#include "game/level/MusicClockSync.h"
#include "game/level/PlayerMgr.h"
#include "game/shell/LatencyCalibration.h"
#include "game/ui/CalibrationWnd.h"
#include "game/ui/SettingsWnd.h"
#include "game/ui/ConsentWnd.h"
#include "game/ui/PauseWnd.h"
#include "game/data/SongDataManager.h"
#include "game/ui/PlayCurrBtn.h"
#include "game/ui/PointerTap.h"
#include "game/ui/PrepareWnd.h"
#include "game/ui/NormalSongCard.h"
#include "game/ui/ReviveWnd.h"
#include "game/ui/ScrollViewExpand.h"
#include "game/ui/SettlementWnd.h"
#include "game/ui/SongListWnd.h"
#include "game/ui/WindowManager.h"

using TernGames::PointerTap;

namespace {
// The settlement's stars light 0.5 s apart; read it once they are all out.
constexpr double kSettlementRead = 2.2;
constexpr int kTapGap = 20; // frames between two taps, about a third of a second

// Visible and accepting touches: active, and no opacity group above it at zero or refusing input.
bool Tappable(engine::GameObject* go) {
    if (!go || !go->ActiveInHierarchy()) return false;
    for (engine::Transform* t = &go->GetTransform(); t; t = t->GetParent()) {
        if (auto* g = t->GetGameObject()->GetComponent<engine::ui::CanvasGroup>())
            if (g->alpha <= 0.01f || !g->interactable || !g->blocksRaycasts) return false;
    }
    if (auto* b = go->GetComponent<engine::ui::Button>())
        if (!b->IsInteractable()) return false;
    return true;
}
} // namespace

AutoPlay::AutoPlay(engine::World& world, ScriptedSteering& steering, int songs, std::FILE* out,
                   double songLimit)
    : m_world(world), m_steering(steering), m_songs(songs < 1 ? 1 : songs), m_out(out),
      m_songLimit(songLimit) {
    m_hook = engine::Action([this] { OnFrame(); });
    m_world.onLateFrame.Add(m_hook);
}

AutoPlay::~AutoPlay() {
    m_world.onLateFrame.Remove(m_hook);
    PointerTap::Release();
}

bool AutoPlay::Tap(engine::GameObject* go) {
    if (!Tappable(go) || !PointerTap::Press(go)) return false;
    m_wait = kTapGap;
    return true;
}

void AutoPlay::OnFrame() {
    // A press is released on the next frame, as a finger lifts.
    if (PointerTap::Pressed()) {
        PointerTap::Release();
        return;
    }
    GameManager* gm = GameManager::TryInstance();
    IPlayer* player = PlayerMgr::Instance().CurrentPlayer();
    // Steer only while the run moves; the finger lifts for the screens.
    m_steering.SetActive(gm && gm->IsInGame && player && player->CanMove() && !TernGames::ReviveWnd::Exist());
    if (m_done || m_stuck) return;
    const double now = m_world.Time().time;
    if (m_songSince < 0) m_songSince = now;
    // Each song has its own limit, however many come before it, and a long song the time it needs.
    if (gm && gm->IsInGame) m_songLength = std::max(m_songLength, static_cast<double>(gm->EndNoteTime));
    if (now - m_songSince > m_songLimit + m_songLength) {
        m_stuck = true;
        m_steering.SetActive(false);
        m_world.RequestQuit();
        return;
    }
    if (m_wait > 0) {
        --m_wait;
        return;
    }
    using namespace TernGames;
    // The consent dialog sits above everything and takes the touches until it is answered.
    if (ConsentWnd::Exist()) {
        Tap(ConsentWnd::Instance()->Control(m_allowTracking ? "AllowBtn" : "DenyBtn"));
        return;
    }
    if (DriveCalibration()) return;
    if (SettlementWnd::Exist()) {
        const double now = m_world.Time().time;
        if (m_settlementSince < 0) m_settlementSince = now;
        if (now - m_settlementSince < kSettlementRead) return;
        if (!m_settled) Settle();
        m_listTapped = false;
        if (m_soak) {
            if (Tap(SettlementWnd::Instance()->Control("BackBtn"))) m_soakDue = true;
            return;
        }
        if (m_played >= m_songs && m_calibrate != Calibration::None) {
            // The calibration's turn: back to the song list, where its button is.
            Tap(SettlementWnd::Instance()->Control("BackBtn"));
            return;
        }
        if (m_played >= m_songs) {
            m_done = true;
            m_world.RequestQuit();
            return;
        }
        if (Tap(SettlementWnd::Instance()->Control("NextBtn"))) {
            auto next = SettlementWnd::Instance()->NextLockSongData();
            m_nextSongId = next ? next->SongId : 0;
        }
        return;
    }
    m_settlementSince = -1;
    if (gm && gm->IsInGame) m_nextSongId = 0;
    m_settled = false;
    if (DriveSoak()) return;
    if (ReviveWnd::Exist()) {
        ReviveWnd* revive = ReviveWnd::Instance();
        if (m_revives < kMaxRevivesPerSong) {
            if (Tap(revive->Control("ContinueBtn"))) ++m_revives;
        } else {
            Tap(revive->Control("NoTxt"));
        }
        return;
    }
    // Paused by leaving the window: carry on once it is back, as a player would.
    if (PauseWnd::Exist()) {
        if (!m_world.IsApplicationPaused()) Tap(PauseWnd::Instance()->Control("ContinueBtn"));
        return;
    }
    if (PrepareWnd::Exist() && player && player->EnterGameRotateComplete()) {
        Tap(PrepareWnd::Instance()->Control("StartBtn"));
        return;
    }
    // A kept profile starts on the song list: play the current song with the coin bar's button. Back on
    // the list after that tap, the load failed: stop rather than try again and again.
    if (SongListWnd::Exist() && gm && !gm->IsInGame && !gm->IsLoadAndEnterGame()) {
        if (m_nextSongId != 0 && !m_listTapped) {
            if (SkipUnloadableSong()) return;
        }
        if (m_listTapped) {
            m_stuck = true;
            m_world.RequestQuit();
            return;
        }
        auto* play = m_world.FindObjectOfType<PlayCurrBtn>();
        if (play && Tap(play->GetGameObject())) m_listTapped = true;
    }
}

bool AutoPlay::DriveSoak() {
    using namespace TernGames;
    if (!m_soakDue) return false;
    GameManager* gm = GameManager::TryInstance();
    if (!SongListWnd::Exist() || !gm || gm->IsInGame || gm->IsLoadAndEnterGame()) {
        m_soakFrames = 0;
        return true;
    }
    if (++m_soakFrames < kSoakSettleFrames) return true;
    m_soakDue = false;
    m_soakFrames = 0;
    Write(SoakReport::Sample(m_world).Json(m_played));
    if (m_played >= m_songs) {
        m_done = true;
        m_world.RequestQuit();
        return true;
    }
    StartSongFromList();
    return true;
}

void AutoPlay::StartSongFromList() {
    using namespace TernGames;
    // The open songs whose cards show, taken in turn, so the soak plays more than one level.
    std::vector<NormalSongCard*> cards;
    engine::GameObject* listGo = SongListWnd::Instance()->Control("ScrollViewExpand");
    if (auto* list = listGo ? listGo->GetComponent<ScrollViewExpand>() : nullptr)
        for (int i = 0; ISongCard* c = list->CardAt(i); ++i)
            if (auto* card = dynamic_cast<NormalSongCard*>(c);
                card && card->Song() && card->Song()->IsUnLock() && Tappable(card->m_playBtnGo.Get()))
                cards.push_back(card);
    bool tapped = false;
    if (!cards.empty()) tapped = Tap(cards[static_cast<size_t>(m_soakCard++) % cards.size()]->m_playBtnGo.Get());
    if (!tapped)
        if (auto* play = m_world.FindObjectOfType<PlayCurrBtn>()) tapped = Tap(play->GetGameObject());
    // Back on the list after this, the load failed: the list's own check ends the run.
    m_listTapped = tapped;
}

bool AutoPlay::SkipUnloadableSong() {
    using namespace TernGames;
    const int failed = m_nextSongId;
    m_nextSongId = 0;
    auto& catalogue = SongDataManager::Instance();
    std::shared_ptr<SongData> missing = catalogue.GetItem(failed);
    if (!m_toldServed) {
        m_toldServed = true;
        std::fprintf(stderr,
                     "tempotrail: \"%s\" is served by the content server, which did not answer; autoplay goes on "
                     "with the songs it has. To play the served songs, start scripts/content-server and pass "
                     "--data-dir DIR --content-url 'http://127.0.0.1:8765/{0}'.\n",
                     missing ? missing->Name.c_str() : std::to_string(failed).c_str());
    }
    // The next song in the list's order after the one that failed whose audio is here already.
    const auto& songs = catalogue.GetAllItem();
    size_t from = 0;
    for (size_t i = 0; i < songs.size(); ++i)
        if (songs[i] && songs[i]->SongId == failed) from = i + 1;
    std::shared_ptr<SongData> pick;
    for (size_t k = 0; k < songs.size() && !pick; ++k) {
        const auto& song = songs[(from + k) % songs.size()];
        if (song && song->SongId != failed && song->IsUnLock() && (song->DownLoaded() || song->IsDIY())) pick = song;
    }
    GameManager* gm = GameManager::TryInstance();
    auto* play = m_world.FindObjectOfType<PlayCurrBtn>();
    if (!pick || !gm || !play) return false;
    // Made current as its preview would, then played with the bar's button.
    gm->SetCurrentSongData(pick);
    m_world.Bus().Send("ChangePlaySong");
    if (!Tap(play->GetGameObject())) return false;
    m_listTapped = true;
    return true;
}

void AutoPlay::Write(const std::string& text) {
    if (m_out) {
        std::fprintf(m_out, "%s\n", text.c_str());
        std::fflush(m_out);
    }
    if (onLine) onLine(text);
}

bool AutoPlay::DriveCalibration() {
    using namespace TernGames;
    switch (m_calibrate) {
    case Calibration::None:
        return false;
    case Calibration::Open:
        if (CalibrationWnd::Exist()) {
            m_calibrate = Calibration::Start;
            return true;
        }
        // Opened from the list once the songs are played (a first start goes straight into a song).
        if (m_played < m_songs) return false;
        // The gear opens the settings, whose button opens the calibration.
        if (SettingsWnd::Exist())
            Tap(SettingsWnd::Instance()->Control("CalibrateBtn"));
        else if (SongListWnd::Exist() && !SettlementWnd::Exist())
            Tap(SongListWnd::Instance()->Control("SettingsBtn"));
        return true;
    case Calibration::Start:
        if (Tap(CalibrationWnd::Instance()->Control("StartBtn"))) {
            m_calibrate = Calibration::Tapping;
            m_nextBeat = 0;
        }
        return true;
    case Calibration::Tapping: {
        CalibrationWnd* wnd = CalibrationWnd::Exist() ? CalibrationWnd::Instance() : nullptr;
        if (!wnd) {
            m_calibrate = Calibration::None;
            return false;
        }
        if (!wnd->IsRunning() && wnd->LastResult()) {
            const auto& r = *wnd->LastResult();
            nlohmann::json line;
            line["calibration"] = r.accepted ? "accepted" : "try_again";
            line["audio_offset_ms"] = std::round(r.offsetMs * 10) / 10;
            line["spread_ms"] = std::round(r.spreadMs * 10) / 10;
            line["taps"] = r.taps;
            Write(line.dump());
            m_calibrate = Calibration::Close;
            return true;
        }
        // The tap should count the given time after each beat is heard. The finger lands with the next
        // frame's input, so the press is queued on the frame nearest to a frame before that.
        const double heard = wnd->MusicTime();
        const double due = CalibrationWnd::FirstBeat() + m_nextBeat * CalibrationWnd::BeatSeconds() +
                           m_calibrateLateMs / 1000.0;
        if (m_nextBeat < TernGameLibs::LatencyCalibration::kBeats && heard >= due &&
            PointerTap::Press(wnd->Control("TapArea")))
            ++m_nextBeat;
        return true;
    }
    case Calibration::Close:
        if (!CalibrationWnd::Exist()) {
            m_calibrate = Calibration::None;
            if (m_played >= m_songs) {
                m_done = true;
                m_world.RequestQuit();
            }
            return true;
        }
        Tap(CalibrationWnd::Instance()->Control("CloseBtn"));
        return true;
    }
    return false;
}

std::string AutoPlay::OpenWindows() {
    std::string open;
    for (auto& w : TernGames::WindowManager::AllWindows()) {
        open += ' ';
        open += w->TemplateName();
    }
    return open;
}

void AutoPlay::Settle() {
    m_settled = true;
    m_songSince = m_world.Time().time;
    m_songLength = 0;
    ++m_played;
    GameManager* gm = GameManager::TryInstance();
    auto song = gm ? gm->CurrentSongData() : nullptr;
    nlohmann::json line;
    line["song_id"] = song ? song->SongId : 0;
    line["stars"] = gm ? gm->StarCount : 0;
    line["coins"] = gm ? gm->CoinAddThisGame : 0;
    line["revives"] = m_revives;
    line["result"] = song && song->process >= 0.999f ? "finished" : "failed";
    // The largest gap between the heard music and the play time over the run, for the drift report.
    auto* sync = gm && gm->GetGameObject() ? gm->GetGameObject()->GetComponent<MusicClockSync>() : nullptr;
    line["sync_max_ms"] = sync ? std::round(sync->MaxGapMs() * 1000.0) / 1000.0 : 0.0;
    m_revives = 0;
    Write(line.dump());
}
