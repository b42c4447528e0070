/*
 * Ties the columns of a song table to record fields and keeps each song's saved progress. Stars,
 * unlocking, favourites, downloads and similar flags are not held in the record: each call reads
 * or writes the preference store under a key built from the song id, so two records with the same
 * id share their progress. SongId therefore has to be set before these accessors are used. Stars
 * and the unlock flag are read through DataManager's converting reader, the other flags straight
 * from the store.
 */
#include "game/data/SongData.h"

#include <algorithm>

#include "engine/prefs/PreferenceStore.h"
#include "game/data/DataHooks.h"
#include "game/data/DataManager.h"

namespace TernGames {
namespace {

// Run-time members such as process and IsPlay have no column and are left out.
const TableField<SongData> kFields[] = {
    Field<&SongData::SongId>("SongId"),
    Field<&SongData::SortId>("SortId"),
    Field<&SongData::Name>("Name"),
    Field<&SongData::Author>("Author"),
    Field<&SongData::RightUpTag>("RightUpTag"),
    Field<&SongData::Cover>("Cover"),
    Field<&SongData::CoverIndex>("CoverIndex"),
    Field<&SongData::Rank>("Rank"),
    Field<&SongData::Level>("Level"),
    Field<&SongData::Reward>("Reward"),
    Field<&SongData::UnlockType>("UnlockType"),
    Field<&SongData::UnlockNum>("UnlockNum"),
    Field<&SongData::Theme>("Theme"),
    Field<&SongData::Scene>("Scene"),
    Field<&SongData::Note>("Note"),
    Field<&SongData::File>("File"),
    Field<&SongData::TryStart>("TryStart"),
    Field<&SongData::TryEnd>("TryEnd"),
    Field<&SongData::Volume>("Volume"),
    Field<&SongData::Version>("Version"),
    Field<&SongData::RunSpeed>("RunSpeed"),
    Field<&SongData::Hard>("Hard"),
    Field<&SongData::Snowflake>("Snowflake"),
    Field<&SongData::EventUnlockNum>("EventUnlockNum"),
    Field<&SongData::SceneOriginalColor>("SceneOriginalColor"),
    Field<&SongData::ExistHardLevel>("ExistHardLevel"),
    Field<&SongData::BPM>("BPM"),
    Field<&SongData::MVUrl>("MVUrl"),
    Field<&SongData::HP>("HP"),
};

} // namespace

std::span<const TableField<SongData>> SongData::TableFields() {
    return kFields;
}

// Song 12 with "_StarNum" gives "12_StarNum". SongDataManager::RemoveDIYSong spells out the same
// suffixes, so a new one has to be added there too or it outlives a deleted import.
std::string SongData::PrefKey(const char* suffix) const {
    return std::to_string(SongId) + suffix;
}

float SongData::GetBpm() const {
    return BPM * DataHooks::BpmRatio();
}

int SongData::StarNum() const {
    return DataManager::ReadInt(PrefKey("_StarNum"), 0, 0, MaxStars);
}
void SongData::SetStarNum(int value) {
    value = std::clamp(value, 0, MaxStars);
    // With 2 stored, a 5 is clamped to 3 and written, while a 1 is dropped.
    if (value > StarNum()) engine::Prefs().SetInt(PrefKey("_StarNum"), value);
}

bool SongData::IsUnLock() const {
    return UnlockType == 0 || DataManager::IsVIP() || DataManager::UnlockAllSongs() ||
           DataManager::ReadInt(PrefKey("_IsUnLock"), 0) == 1;
}
void SongData::SetIsUnLock(bool value) {
    const std::string key = PrefKey("_IsUnLock");
    // Tests the stored flag, not IsUnLock(), which is already true for a VIP player and would lose
    // the count. It must run before the write below.
    if (value && engine::Prefs().GetInt(key, 0) != 1) DataHooks::AddSongTotal();
    engine::Prefs().SetInt(key, value ? 1 : 0);
}

bool SongData::Fevorite() const {
    return engine::Prefs().GetInt(PrefKey("_Fevorite"), 0) == 1;
}
void SongData::SetFevorite(bool value) {
    engine::Prefs().SetInt(PrefKey("_Fevorite"), value ? 1 : 0);
}

bool SongData::DownLoaded() const {
    return engine::Prefs().GetInt(PrefKey("_DownLoaded"), 0) == 1;
}
void SongData::SetDownLoaded(bool value) {
    engine::Prefs().SetInt(PrefKey("_DownLoaded"), value ? 1 : 0);
}

bool SongData::IsEntered() const {
    // The id comes last here, "IsEntered_12", unlike the PrefKey order; changing it would orphan
    // flags already saved.
    return engine::Prefs().GetInt("IsEntered_" + std::to_string(SongId), 0) == 1;
}
void SongData::SetIsEntered(bool value) {
    engine::Prefs().SetInt("IsEntered_" + std::to_string(SongId), value ? 1 : 0);
}

int SongData::hasHardModeToPlay() const {
    return engine::Prefs().GetInt(PrefKey("_hasHardModeToPlay"), 0);
}
void SongData::SetHasHardModeToPlay(int value) {
    engine::Prefs().SetInt(PrefKey("_hasHardModeToPlay"), value);
}

bool SongData::IsDIY() const {
    return engine::Prefs().GetInt(PrefKey("_IsDIY"), 0) == 1;
}
void SongData::SetIsDIY(bool value) {
    engine::Prefs().SetInt(PrefKey("_IsDIY"), value ? 1 : 0);
}

int SongData::Key() {
    // Changes the record itself, so preview times are settled only after this call.
    if (TryStart == 0) TryStart = 1;
    if (TryEnd == 0) TryEnd = 20;
    return SongId;
}

// Compares rather than subtracts, so distant ids cannot overflow. With equal SortId, song 9
// against song 7 gives 1.
int SongData::CompareTo(const SongData& other) const {
    if (SortId != other.SortId) return other.SortId < SortId ? 1 : -1;
    if (SongId != other.SongId) return other.SongId < SongId ? 1 : -1;
    return 0;
}

} // namespace TernGames
