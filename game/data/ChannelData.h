#pragma once
#include <span>
#include <string>

#include "game/data/ITableItem.h"
#include "game/data/TableField.h"

namespace TernGames {

// An install channel with its shares (table "Channel").
class ChannelData : public ITableItem {
public:
    int Id = 0;
    std::string Name;
    float Percent = 0;        // share of new installs
    float PercentOldUser = 0; // share of existing players re-drawn after a table change

    int Key() override { return Id; }
    static std::span<const TableField<ChannelData>> TableFields();
};

} // namespace TernGames
