/*
 * Turns a tap on a song into looping music in two stages. TryMusicStart gets the audio in and
 * makes the song current; PlayCurrentMusic then asks for audio and chart and leaves the start to
 * WaitAndPlay, which checks two flags once a frame. Imported songs skip the download and the
 * routine, and play from the decoder's callback. The stages share s_request: each takes a new
 * number, and its callbacks compare the number they captured with the latest before they touch the
 * music. They also hold a shared_ptr to the object, so it lives until they are done.
 */
#include "game/ui/MusicCtrl.h"

#include "engine/core/World.h"
#include "engine/core/WorldState.h"
#include "game/data/SongData.h"
#include "game/data/UILocalization.h"
#include "game/level/GameManager.h"
#include "game/resources/NoteAssetManager.h"
#include "game/resources/SoundAssetManager.h"
#include "game/shell/GameLog.h"
#include "game/shell/SoundManager.h"
#include "game/ui/HintBoxWnd.h"

namespace TernGames {

using TernGameLibs::GameLog;
using TernGameLibs::SoundManager;

// An empty slot means no replacement is set, and FetchSound goes to the asset manager.
MusicCtrl::Fetch& MusicCtrl::SoundFetchHook() {
    static engine::WorldLocal<Fetch> fetch;
    return *fetch;
}

MusicCtrl::Fetch& MusicCtrl::NoteFetchHook() {
    static engine::WorldLocal<Fetch> fetch;
    return *fetch;
}

void MusicCtrl::SetSoundFetch(Fetch fetch) {
    SoundFetchHook() = std::move(fetch);
}

void MusicCtrl::SetNoteFetch(Fetch fetch) {
    NoteFetchHook() = std::move(fetch);
}

void MusicCtrl::FetchSound(const std::vector<std::string>& names, LoadCallback onLoad,
                           ProgressCallback onProgress) {
    if (Fetch& f = SoundFetchHook()) {
        f(names, std::move(onLoad), std::move(onProgress));
        return;
    }
    TernGameRes::SoundAssetManager::Instance().Preload(names, std::move(onLoad), std::move(onProgress));
}

void MusicCtrl::FetchNote(const std::vector<std::string>& names, LoadCallback onLoad) {
    if (Fetch& f = NoteFetchHook()) {
        f(names, std::move(onLoad), {});
        return;
    }
    TernGameRes::NoteAssetManager::Instance().Preload(names, std::move(onLoad));
}

// True from the moment a level is being loaded, not just while it runs, so a preview can't start
// over the loading screen.
bool MusicCtrl::InLevel() {
    GameManager* gm = GameManager::TryInstance();
    return gm && (gm->IsInGame || gm->IsLoadAndEnterGame());
}

void MusicCtrl::SongTryMusicStart(const std::shared_ptr<SongData>& songData, const TrySongData& file,
                                  bool loop, float startTime, float endTime, LoadCallback onLoad,
                                  ProgressCallback onProgress) {
    (void)loop;
    (void)startTime;
    (void)endTime;
    if (!songData) return;
    // The preview's id is set before the fetch because the callback compares against it; a fetch
    // that answers at once would otherwise be taken for an overtaken one.
    if (SoundManager* sound = SoundManager::Instance())
        sound->SetTrySongData(SoundManager::TrySong{file.SongId, file.File});
    FetchSound(
        {file.File},
        [songData, file, onLoad](int index) {
            SoundManager* sound = SoundManager::TryInstance();
            songData->downLoadProgress = -1;
            // A newer tap took the preview over: its ring is cleared, nothing else happens.
            if (!sound || !sound->trySongData || sound->trySongData->SongId != file.SongId) return;
            // Any successful index is reported as 0, which is the value TryMusicStart's callback
            // waits for.
            if (onLoad) onLoad(index == -1 ? -1 : 0);
        },
        std::move(onProgress));
}

void MusicCtrl::TryMusicStart(const std::shared_ptr<SongData>& songData, const TrySongData& trySongData,
                              ProgressCallback onProgress) {
    if (!songData) {
        GameLog::Error("SongData==null");
        return;
    }
    // Taken before the imported-song branch, so tapping an imported song overtakes a running
    // download too. With s_request at 4, this tap gets 5; a second tap makes it 6, and the first
    // download then finds 5 != 6 and doesn't play.
    const uint64_t request = ++s_request;
    auto self = shared_from_this();
    if (songData->IsDIY()) {
        // An imported song previews from the player's own file; there is nothing to download.
        GameManager* gm = GameManager::Instance();
        if (InLevel() || !gm) return;
        gm->SetCurrentSongData(songData);
        // The pill and the cards follow the new current song, as after a served song's preview.
        if (engine::World* world = engine::World::Current()) world->Bus().Send("ChangePlaySong");
        self->PlayCurrentMusic();
        return;
    }
    // Nothing of a fresh download is in yet: the card's ring starts full and shrinks as it arrives.
    if (!songData->DownLoaded()) songData->downLoadProgress = 1.f;
    // The ring shows what is left: progress 0.25 sets it to 0.75.
    auto progress = [songData, onProgress](float p) {
        if (onProgress) onProgress(p);
        songData->downLoadProgress = 1.f - p;
    };
    auto loaded = [self, songData, request](int id) {
        GameLog::Error("试听 返回 name:{0},id:{1}", songData->Name, id);
        if (id == -1) {
            if (!InLevel()) HintBoxWnd::Show(UILocalization::Name(kNetFailKey));
            return;
        }
        if (id != 0) return;
        // Marked before the overtaken check, since the audio has arrived even if another song is
        // to play.
        songData->SetDownLoaded(true);
        if (InLevel() || request != s_request) return;
        GameManager* gm = GameManager::Instance();
        if (!gm) return;
        gm->SetCurrentSongData(songData);
        // This takes a number of its own, so the one captured here is stale from now on and must
        // be compared before the call.
        self->PlayCurrentMusic();
    };
    SongTryMusicStart(songData, trySongData, true, songData->TryStart, songData->TryEnd, loaded, progress);
}

void MusicCtrl::PlayCurrentMusic() {
    m_loadedMusic = false;
    m_loadedNote = false;
    GameManager* gm = GameManager::Instance();
    std::shared_ptr<SongData> song = gm ? gm->CurrentSongData() : nullptr;
    if (!song) {
        GameLog::Error("PlayCurrentMusic: no current song");
        return;
    }
    // Any WaitAndPlay still waiting for an earlier song ends at its next check.
    const uint64_t request = ++s_request;
    if (song->IsDIY()) {
        // The player's file is decoded first (at once when it is the clip already held).
        TernGameRes::SoundAssetManager::Instance().PreLoadDIY(
            song->File,
            [song, request] {
                GameManager* current = GameManager::TryInstance();
                // Decoding may finish much later, so the request, the level state and the current
                // song are all checked again before playing.
                if (request != s_request || InLevel() || !current || current->CurrentSongData() != song) return;
                if (SoundManager* sound = SoundManager::Instance()) sound->PlayMusicDIY(true, 0.f);
            },
            [] { GameLog::Error("PreLoadDIY Failed"); });
        return;
    }
    auto self = shared_from_this();
    FetchSound({song->File},
               [self, song](int index) {
                   // A failed audio fetch leaves the flag false, so WaitAndPlay starts nothing.
                   // The chart's callback below sets its flag whatever the index.
                   if (index == -1) return;
                   self->m_loadedMusic = true;
                   song->SetDownLoaded(true); // fetched now, so its card need not offer the download
               },
               {});
    FetchNote({song->Note}, [self](int) { self->m_loadedNote = true; });
    gm->StartRoutine(WaitAndPlay(self, song, request));
}

engine::Routine MusicCtrl::WaitAndPlay(std::shared_ptr<MusicCtrl> self, std::shared_ptr<SongData> song,
                                       uint64_t request) {
    while (!(self->m_loadedMusic && self->m_loadedNote)) {
        if (request != s_request) co_return; // overtaken while waiting
        co_await engine::NextFrame();
    }
    // Overtaken, or a level is being entered or played: the music and the current song stay as they are.
    if (request != s_request || InLevel()) co_return;
    // Looked up after the wait, not before it, because the manager or the world may have gone in
    // the meantime.
    GameManager* gm = GameManager::TryInstance();
    engine::World* world = engine::World::Current();
    if (!gm || !world) co_return;
    world->Bus().Send("ChangePlaySong");
    gm->SongNoteAsset = TernGameRes::NoteAssetManager::Instance().Load(song->Note);
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayMusic(song->File, song->timeWhilePause, true);
    // Cleared after PlayMusic has been given it, so a pause position is used for one start and the
    // next begins at 0 unless a new pause sets it.
    song->timeWhilePause = 0;
}

} // namespace TernGames
