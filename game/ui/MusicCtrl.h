#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "game/data/TrySongData.h"

namespace TernGames {

class SongData;

// The song list's music: a preview fetches a song's audio (the card's ring shows the download), then makes
// it the current song and plays it looping from where it was paused. One object per request; a newer
// request (or a pause) overtakes the older ones, which then touch neither the music nor the current song,
// and nothing starts while a level is being entered or played.
class MusicCtrl : public std::enable_shared_from_this<MusicCtrl> {
public:
    using LoadCallback = std::function<void(int index)>; // index of the item, or -1 on failure
    using ProgressCallback = std::function<void(float progress)>;
    // How assets are fetched: (names, onLoad per item, onProgress). Defaults to the sound and note asset
    // managers; tests fake them.
    using Fetch = std::function<void(const std::vector<std::string>& resList, LoadCallback onLoad,
                                     ProgressCallback onProgress)>;

    static constexpr const char* kNetFailKey = "net-connection\u00A0failed,\u00A0please\u00A0try\u00A0later.";

    bool m_loadedMusic = false;
    bool m_loadedNote = false;

    static std::shared_ptr<MusicCtrl> Create() { return std::shared_ptr<MusicCtrl>(new MusicCtrl()); }

    // Fetches songData's audio, then (outside a level, unless overtaken) makes it the current song and plays
    // it. onProgress gets the download's progress, 0..1.
    void TryMusicStart(const std::shared_ptr<SongData>& songData, const TrySongData& trySongData,
                       ProgressCallback onProgress);
    // Plays the game manager's current song looping from its paused time, once its audio and chart are in.
    void PlayCurrentMusic();

    // The catalogue's preview fetch: marks the request as the sound player's preview and fetches the audio;
    // a report for a request that is no longer the preview is dropped (its ring cleared). loop, start and
    // end are not used.
    static void SongTryMusicStart(const std::shared_ptr<SongData>& songData, const TrySongData& file,
                                  bool loop, float startTime, float endTime, LoadCallback onLoad,
                                  ProgressCallback onProgress);

    // A pause on a card: requests still waiting give up.
    static void Overtake() { ++s_request; }
    static uint64_t LatestRequest() { return s_request; }

    // Both go with the last world (and after every test).
    static void SetSoundFetch(Fetch fetch);
    static void SetNoteFetch(Fetch fetch);

private:
    MusicCtrl() = default;
    static engine::Routine WaitAndPlay(std::shared_ptr<MusicCtrl> self, std::shared_ptr<SongData> song,
                                       uint64_t request);
    static bool InLevel();
    static void FetchSound(const std::vector<std::string>& names, LoadCallback onLoad,
                           ProgressCallback onProgress);
    static void FetchNote(const std::vector<std::string>& names, LoadCallback onLoad);
    static Fetch& SoundFetchHook();
    static Fetch& NoteFetchHook();

    static inline uint64_t s_request = 0;
};

} // namespace TernGames
