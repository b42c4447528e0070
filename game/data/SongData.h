#pragma once
#include <span>
#include <string>

#include "game/data/ITableItem.h"
#include "game/data/LOCKTYPE.h"
#include "game/data/TableField.h"

namespace TernGames {

// One song of the catalogue (a row of the region's song table) with its progress and flags, which live in
// the preference store under keys formed from the song id.
class SongData : public ITableItem {
public:
    int SongId = 0;
    int SortId = 0;
    std::string Name;
    std::string Author;
    int RightUpTag = 0;
    std::string Cover;
    int CoverIndex = 0;
    int Rank = 0;
    int Level = 0;
    int Reward = 0;
    int UnlockType = 0; // a LOCKTYPE, or 99 for a song kept out of recommendations
    int UnlockNum = 0;
    int Theme = 0;
    std::string Scene;
    std::string Note; // chart asset name
    std::string File; // audio asset name
    float TryStart = 0;
    float TryEnd = 0;
    int Volume = 0;
    int Version = 0;
    int RunSpeed = 0;
    int Hard = 0; // 2 hard, 3 expert
    std::string Snowflake;
    int EventUnlockNum = 0;
    int SceneOriginalColor = 0;
    int ExistHardLevel = 0;
    float BPM = 0;
    std::string MVUrl;
    int HP = 0;

    // Not in the table.
    float downLoadProgress = -1; // remaining fraction of an audio download under way, -1 when none
    float process = 0;           // progress of the current or last run, 0..1
    float duration_time = 0;     // seconds played in the current or last run
    bool IsPlay = false;         // this is the current song
    float timeWhilePause = 0;    // where the song list's playback paused
    bool importing = false;      // a player's file whose chart is still being made: shown, not playable

    static constexpr int kNoRecommendType = 99;

    LOCKTYPE LockType() const { return static_cast<LOCKTYPE>(UnlockType); }
    // The song's BPM scaled by the game manager's BpmRatio.
    float GetBpm() const;

    // Stars a song can earn; a stored count beyond reads as this.
    static constexpr int MaxStars = 3;
    // Best result kept: a lower count than the stored one is not written.
    int StarNum() const;
    void SetStarNum(int value);
    // Open songs, VIP players and the unlock-all switch read as unlocked; otherwise the stored flag.
    bool IsUnLock() const;
    // Unlocking counts toward the analytics song total only when the stored flag goes from locked to
    // unlocked.
    void SetIsUnLock(bool value);
    bool Fevorite() const;
    void SetFevorite(bool value);
    bool DownLoaded() const;
    void SetDownLoaded(bool value);
    bool IsEntered() const;
    void SetIsEntered(bool value);
    int hasHardModeToPlay() const;
    void SetHasHardModeToPlay(int value);
    bool IsDIY() const;
    void SetIsDIY(bool value);

    // Settles the preview defaults (0 becomes 1 s and 20 s) and returns SongId.
    int Key() override;
    // Catalogue order: SortId, then SongId. 0 only for the same (SortId, SongId).
    int CompareTo(const SongData& other) const;
    // Strict "before" in catalogue order, for sorting.
    static bool Before(const SongData& a, const SongData& b) { return a.CompareTo(b) < 0; }

    static std::span<const TableField<SongData>> TableFields();

private:
    std::string PrefKey(const char* suffix) const;
};

} // namespace TernGames
