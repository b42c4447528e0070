#pragma once
#include <memory>

#include "game/data/ITableItem.h"

namespace TernGames {

// One entry of the song card list: the record a card shows (a SongData here).
struct MyListItemModel {
    std::shared_ptr<ITableItem> TableItem;
};

} // namespace TernGames
