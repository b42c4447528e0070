/*
 * Binds the region table's columns to SongConfig and parses its id lists afresh on each call, so a
 * changed list string shows at once.
 */
#include "game/data/SongConfig.h"

#include "game/data/TableUtil.h"

namespace TernGames {
namespace {

const TableField<SongConfig> kFields[] = {
    Field<&SongConfig::Region>("Region"),
    Field<&SongConfig::DailyList>("DailyList"),
    Field<&SongConfig::HotList>("HotList"),
    Field<&SongConfig::SongDataName>("SongDataName"),
};

} // namespace

std::span<const TableField<SongConfig>> SongConfig::TableFields() {
    return kFields;
}

std::vector<int32_t> SongConfig::GetHotList() const {
    return HotList.empty() ? std::vector<int32_t>{} : TableUtil::IntArray(HotList);
}

std::vector<int32_t> SongConfig::GetDailyList() const {
    return DailyList.empty() ? std::vector<int32_t>{} : TableUtil::IntArray(DailyList);
}

// With the list "7|8|9", day 1 gives 8 and day 3 gives 0, which SongDataManager::GetDailySong
// takes as no song.
int SongConfig::GetDailySong(int day) const {
    const std::vector<int32_t> list = GetDailyList();
    return day >= 0 && static_cast<size_t>(day) < list.size() ? list[static_cast<size_t>(day)] : 0;
}

} // namespace TernGames
