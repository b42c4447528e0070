/*
 * Works out which songs to list, play next or recommend for the current language's region. The
 * region row names the song table and carries the hot and daily lists; when the records load they
 * are grouped by level and by unlock type, and the queries use those groups or walk the records.
 * Returned lists are separate, but the songs in them are shared with the catalogue, so a change to
 * a song shows everywhere. Imported songs take another path: they are rebuilt from chart file
 * names and stored import data on each request and do not join the catalogue groups.
 */
#include "game/data/SongDataManager.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/DataHooks.h"
#include "game/data/SongConfigManager.h"
#include "game/shell/GameLog.h"

using TernGameLibs::GameLog;

namespace TernGames {
namespace {

constexpr int kVipType = static_cast<int>(LOCKTYPE::VIP);

// Dereferences each entry, so the list must hold no null songs. The stable sort leaves rows with
// equal SortId and SongId in their previous order.
void SortCatalogue(SongDataManager::Songs& songs) {
    std::stable_sort(songs.begin(), songs.end(),
                     [](const auto& a, const auto& b) { return SongData::Before(*a, *b); });
}

// Looked up on each call rather than kept, so the hot and daily lists follow the language reported
// at that moment. Callers check for null, the result of an empty config table.
std::shared_ptr<SongConfig> RegionRow() {
    return SongConfigManager::Instance().GetItem(DataHooks::Language());
}

void LogMissingHotSong(int id) {
    GameLog::Error("热门歌曲获取为空，id={0},国家={1}", id, DataHooks::Language());
}

} // namespace

std::string SongDataManager::TableName() {
    // Reading the channel settles it before the song table is chosen.
    engine::Log::Info("[Channel]:" + DataHooks::Channel());
    const auto row = RegionRow();
    if (!row) {
        engine::Log::Error("No region row in config: no song table to read");
        return "";
    }
    GameLog::Debug("SongDataName: " + row->SongDataName);
    return row->SongDataName;
}

// Both indexes are emptied first, since a reload would otherwise append to the old songs. Only the
// level groups are sorted; the type lists stay in file order.
void SongDataManager::OnRecordsLoaded() {
    mSongGroups.clear();
    mSongTypes.clear();
    for (const Song& song : mItemArray) {
        mSongGroups[song->Level].push_back(song);
        mSongTypes[song->UnlockType].push_back(song);
    }
    for (auto& [level, songs] : mSongGroups)
        SortCatalogue(songs);
}

// Loads first, because the groups are filled only by a load. The reference is to the live map,
// which the next load clears, so copy what has to outlast it.
const std::map<int, SongDataManager::Songs>& SongDataManager::SongGroups() {
    EnsureLoaded();
    return mSongGroups;
}

SongDataManager::Song SongDataManager::GetSongBySortId(int sortId) {
    for (const Song& song : GetAllItem())
        if (song->SortId == sortId) return song;
    GameLog::Error("No such song sortId:   " + std::to_string(sortId));
    return nullptr;
}

SongDataManager::Song SongDataManager::GetSongByName(const std::string& name) {
    for (const Song& song : GetAllItem())
        if (song->Name == name) return song;
    GameLog::Error("No such song named:   " + name);
    return nullptr;
}

// Sorts a copy: the record array must stay in file order, as GetSongBySortId and GetSongByName
// return the first match in it.
SongDataManager::Songs SongDataManager::GetSongsBySortId() {
    Songs songs = GetAllItem();
    SortCatalogue(songs);
    return songs;
}

SongDataManager::Songs SongDataManager::GetSongsByType(int type) {
    EnsureLoaded();
    // A lookup with find does not add an empty list for an unknown type, as operator[] would.
    auto it = mSongTypes.find(type);
    return it == mSongTypes.end() ? Songs{} : it->second;
}

// Only the hot tab leaves out notShowSongData. Tabs without a case of their own come back empty.
SongDataManager::Songs SongDataManager::GetTabSongs(SONGTYPE type, const Song& notShowSongData) {
    Songs songs;
    switch (type) {
    case SONGTYPE::FAVORITE:
        for (const Song& song : GetAllItem())
            if (song->Fevorite()) songs.push_back(song);
        break;
    case SONGTYPE::HOT:
        if (const auto row = RegionRow()) {
            for (int id : row->GetHotList()) {
                if (notShowSongData && id == notShowSongData->SongId) continue;
                // A list entry without a song is skipped: the list shows songs, not holes.
                if (Song song = GetItem(id))
                    songs.push_back(song);
                else
                    LogMissingHotSong(id);
            }
        }
        break;
    case SONGTYPE::VIP:
        songs = GetSongsByType(kVipType);
        break;
    default:
        break;
    }
    return songs;
}

SongDataManager::Songs SongDataManager::GetHardSongs() {
    Songs songs;
    for (const Song& song : GetAllItem())
        if (song->Hard == 2) songs.push_back(song);
    return songs;
}

SongDataManager::Songs SongDataManager::GetExpertSongs() {
    Songs songs;
    for (const Song& song : GetAllItem())
        if (song->Hard == 3) songs.push_back(song);
    return songs;
}

SongDataManager::Song SongDataManager::GetNextMusic(const Song& current) {
    // With no current song, INT_MIN puts the whole catalogue after it, so the search starts at the
    // first song.
    const int sort = current ? current->SortId : INT_MIN;
    const Songs songs = GetSongsBySortId();
    for (const Song& song : songs)
        if (song->SortId > sort && song->UnlockType != kVipType) return song;
    // Wraps to the start: with SortIds 1, 2, 3 and current 3, the first loop finds nothing and
    // this one returns 1. Songs sharing the current SortId are passed over in both loops, and null
    // means no other non-VIP song exists.
    for (const Song& song : songs)
        if (song->SortId != sort && song->UnlockType != kVipType) return song;
    return nullptr;
}

// Three passes over one sorted copy, each looser than the one before. VIP-type songs are left out
// by type, even for a VIP player to whom they read as unlocked.
SongDataManager::Song SongDataManager::GetNextUnlockSong(const Song& current) {
    const int sort = current ? current->SortId : INT_MIN;
    const Songs songs = GetSongsBySortId();
    for (const Song& song : songs)
        if (song->SortId > sort && song->UnlockType != kVipType && song->IsUnLock()) return song;
    // Nothing unlocked follows, so songs not yet entered come first from the top. If 1 and 2 are
    // both unlocked and only 1 was entered, 2 is returned; the last loop accepts 1 once both have
    // been entered.
    for (const Song& song : songs)
        if (song->SortId != sort && song->UnlockType != kVipType && song->IsUnLock() && !song->IsEntered())
            return song;
    for (const Song& song : songs)
        if (song->SortId != sort && song->UnlockType != kVipType && song->IsUnLock()) return song;
    return nullptr;
}

SongDataManager::Songs SongDataManager::GetAllLockMusic(const Song& current) {
    Songs taken;
    if (const auto row = RegionRow()) {
        for (int id : row->GetHotList()) {
            const Song song = GetItem(id);
            if (!song) {
                LogMissingHotSong(id);
                continue;
            }
            // An id listed twice in the hot list is recommended once.
            if (std::find(taken.begin(), taken.end(), song) != taken.end()) continue;
            // current is compared by pointer, so it has to be the catalogue's own object to be
            // excluded, not another record with the same id.
            if (song->UnlockType != SongData::kNoRecommendType && !song->IsUnLock() && song != current)
                taken.push_back(song);
        }
    }
    // One qualifying hot song is enough to skip the wider search, and hot-list order is kept.
    if (!taken.empty()) return taken;

    Songs locked;
    Songs unlocked;
    for (const Song& song : GetAllItem()) {
        if (song->UnlockType == SongData::kNoRecommendType || song == current) continue;
        (song->IsUnLock() ? unlocked : locked).push_back(song);
    }
    // The two groups are not mixed: 4 locked and 10 unlocked songs give just the 4 locked.
    Songs& result = locked.empty() ? unlocked : locked;
    SortCatalogue(result);
    return result;
}

SongDataManager::Song SongDataManager::GetDailySong() {
    const auto row = RegionRow();
    if (!row) return nullptr;
    // The weekday comes from the device's local time, so the song changes at local midnight.
    // Wednesday is day 3 and takes the fourth id; 0 means the list has no entry for that day.
    const int id = row->GetDailySong(engine::Device::LocalNow().DayOfWeek());
    return id == 0 ? nullptr : GetItem(id);
}

SongDataManager::Songs SongDataManager::GetDIYSongs() {
    Songs songs;
    // Without the permission the result is empty and the folder is not touched.
    if (!DataHooks::GetPermission1()) return songs;
    const std::filesystem::path folder = engine::Paths::DataFolder() / "DIYNotes";
    if (!engine::CreateDirectories(folder)) return songs;
    // Paths are gathered before any is handled, because RemoveDIYSong below deletes charts from
    // this same folder and that must not happen during the directory walk.
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code forms end the loop on a failure instead of throwing; files found up to then
    // are still listed.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) files.push_back(it->path());
    }
    if (ec) engine::Log::Error("Cannot list " + folder.string() + ": " + ec.message());
    // Directory order is arbitrary; the list should not shuffle between runs.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        Song song = GetOneDIYData(file.string());
        // The player's audio file went away since the import: the song goes too, once, instead of
        // failing to load every time it is picked.
        if (!song->File.empty() && !engine::FileExists(song->File)) {
            engine::Log::Warn("Imported song " + song->Name + " lost its audio " + song->File + "; removed");
            RemoveDIYSong(song->Note, song->SongId);
            continue;
        }
        songs.push_back(std::move(song));
    }
    return songs;
}

// Only the file name without folder and extension matters: "DIYNotes/tune.txt" looks up "tune".
// The result is a record in every case, which lets GetDIYSongs use it without a null check.
SongDataManager::Song SongDataManager::GetOneDIYData(const std::string& notePath) {
    DIYData diy;
    diy.GetFromPresis(std::filesystem::path(notePath).stem().string());
    return CreatOneDIYData(diy);
}

SongDataManager::Song SongDataManager::CreatOneDIYData(const DIYData& diy) {
    auto song = std::make_shared<SongData>();
    song->downLoadProgress = -1;
    song->Author = diy.artist;
    song->SongId = diy.songId;
    // The title the file gives itself; the file name where it has none. Note keeps the file name for keys.
    song->Name = diy.title.empty() ? diy.songName : diy.title;
    song->RunSpeed = diy.speed;
    song->UnlockNum = 0;
    song->Note = diy.noteName;
    song->SceneOriginalColor = 1;
    song->Snowflake = "0_0";
    song->File = diy.audioPath;
    // Covers are painted from their name: an imported song's own name gives it colours of its own.
    song->Cover = diy.songName;
    // The tempo the chart was laid at, kept beside the record by the import.
    song->BPM = engine::Prefs().GetFloat("DIYbpm" + std::to_string(diy.songId), 0.f);
    // This writes to the preference store under a key made from SongId, so it must come after the
    // id is assigned. Building the record resets the stored value each time.
    song->SetHasHardModeToPlay(0);
    return song;
}

// name is the chart's file name without extension, as kept in Note, not the displayed title;
// songId selects the stored keys. The player's own audio file is left alone, only its stored path
// is dropped.
void SongDataManager::RemoveDIYSong(const std::string& name, int songId) {
    const std::filesystem::path folder = engine::Paths::DataFolder() / "DIYNotes";
    if (auto chart = engine::SafeJoin(folder, name + ".txt")) engine::RemoveFile(*chart);
    // The cover taken from the file's tags and the analysis its charts are laid from.
    for (const auto& [kept, ext] : {std::pair{"DIYCovers", ".png"}, std::pair{"DIYAnalysis", ".bin"}})
        if (auto file = engine::SafeJoin(engine::Paths::DataFolder() / kept, name + ext))
            if (engine::FileExists(*file)) engine::RemoveFile(*file);
    // Import data has the id at the end and progress has it in front: "DIYspeed12" but
    // "12_StarNum". Keys left behind would pass old stars or flags to a later song with the same
    // id.
    const std::string id = std::to_string(songId);
    engine::PreferenceStore& prefs = engine::Prefs();
    for (const char* key : {"DIYaudioPath", "DIYnoteName", "DIYspeed", "DIYtype", "DIYvideoId", "DIYbpm", "DIYtitle", "DIYartist"})
        prefs.DeleteKey(key + id);
    for (const char* suffix : {"_IsDIY", "_StarNum", "_Fevorite", "_IsUnLock", "_DownLoaded", "_hasHardModeToPlay"})
        prefs.DeleteKey(id + suffix);
    prefs.DeleteKey("IsEntered_" + id);
}

void SongDataManager::ScanningSongs() {
    DataHooks::NewClip();
    const int count = DataHooks::ListCount();
    // Cleared so that files gone since the last scan drop out.
    songsDIY.clear();
    for (int i = 0; i < count; ++i) {
        const std::string path = DataHooks::GetMusic(i);
        // emplace keeps the first entry, so of "a/tune.mp3" and "b/tune.ogg" only the first path
        // is listed under "tune".
        songsDIY.emplace(std::filesystem::path(path).stem().string(), path);
    }
}

} // namespace TernGames
