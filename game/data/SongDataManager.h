#pragma once
#include <map>
#include <memory>
#include <string>

#include "game/data/DIYData.h"
#include "game/data/SONGTYPE.h"
#include "game/data/SongData.h"
#include "game/data/TableManager.h"

namespace TernGames {

// The song catalogue: the region's song table, its level groups and lock-type lists, and the queries of
// the song list, the settlement screen and the game manager.
class SongDataManager : public TableManager<SongData, SongDataManager> {
public:
    using Song = std::shared_ptr<SongData>;
    using Songs = TableRecords<SongData>;

    // The song table of the current language's region row (the first row when the language has none).
    std::string TableName() override;

    // First record in file order with that sort id; logged and none when there is none.
    Song GetSongBySortId(int sortId);
    Song GetSongByName(const std::string& name);
    // All songs in catalogue order (SortId, then SongId).
    Songs GetSongsBySortId();
    // Songs of one unlock type, in file order.
    Songs GetSongsByType(int type);
    Songs GetTabSongs(SONGTYPE type, const Song& notShowSongData = nullptr);
    Songs GetHardSongs();
    Songs GetExpertSongs();

    // The next song after `current` in catalogue order, wrapping, never a VIP song nor `current`.
    Song GetNextMusic(const Song& current);
    // The next unlocked song, preferring one after `current`, then one never entered, then any.
    Song GetNextUnlockSong(const Song& current);
    // Recommendations: locked hot songs in hot-list order, else locked songs, else unlocked ones.
    Songs GetAllLockMusic(const Song& current);
    // Today's song of the region's daily list, or none.
    Song GetDailySong();

    // Imported songs: one per chart file in "DIYNotes" under the data folder.
    Songs GetDIYSongs();
    // Asks the native side for the device's music files and lists them by name.
    void ScanningSongs();
    Song GetOneDIYData(const std::string& notePath);
    Song CreatOneDIYData(const DIYData& diy);
    // Deletes an imported song: its chart in "DIYNotes" and every record kept for it.
    static void RemoveDIYSong(const std::string& name, int songId);

    // Level -> the songs of that level, in catalogue order.
    const std::map<int, Songs>& SongGroups();
    // Imported song name -> full path of its audio, from the last scan.
    const std::map<std::string, std::string>& SongsDIY() const { return songsDIY; }

protected:
    void OnRecordsLoaded() override;

private:
    std::map<int, Songs> mSongGroups;
    std::map<int, Songs> mSongTypes;
    std::map<std::string, std::string> songsDIY;
};

} // namespace TernGames
