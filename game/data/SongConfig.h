#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/data/ITableItem.h"
#include "game/data/TableField.h"

namespace TernGames {

// One region's row of table "config": which song table it reads and its hot and daily lists.
class SongConfig : public ITableItem {
public:
    std::string Region;    // matched against the language name
    std::string DailyList; // song ids by "|", one per weekday, Sunday first
    std::string HotList;   // song ids by "|", in display order
    std::string SongDataName;

    std::vector<int32_t> GetHotList() const;
    std::vector<int32_t> GetDailyList() const;
    // The id for weekday `day` (Sunday 0), or 0 outside the list.
    int GetDailySong(int day) const;

    // Rows are found by region, not by key.
    int Key() override { return 0; }
    static std::span<const TableField<SongConfig>> TableFields();
};

} // namespace TernGames
