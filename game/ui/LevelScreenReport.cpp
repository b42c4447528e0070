/*
 * Looks up the current song afresh on each call and hands its facts, with a page name, to the
 * analytics helper.
 */
#include "game/ui/LevelScreenReport.h"

#include "game/analytics/AnalyticDataHelper.h"
#include "game/data/SongData.h"
#include "game/level/GameManager.h"

namespace TernGames {

namespace {
// Null without a game manager as well as without a song, so callers need a single test before
// using their zero and empty defaults.
std::shared_ptr<SongData> CurrentSong() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->CurrentSongData() : nullptr;
}
} // namespace

nlohmann::json LevelScreenReport::SongParams() {
    auto song = CurrentSong();
    return {{"song_id", song ? song->SongId : 0},
            {"song_name", song ? song->Name : std::string()},
            {"process", song ? song->process : 0.f}};
}

int LevelScreenReport::SongId() {
    auto song = CurrentSong();
    return song ? song->SongId : 0;
}

void LevelScreenReport::PageShow(const std::string& pageName) {
    AnalyticDataHelper::SetPageShow(pageName, SongParams(), SongId());
}

} // namespace TernGames
