#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "game/data/ITableItem.h"

namespace TernGames {

// The song cards' list view: a recycling list of song cards, shared by the song list and the settlement
// screen.
class ScrollViewExpand : public engine::Component {
public:
    // Shows these items: appended after the ones given before, a moment later.
    void SetTableItems(const std::vector<std::shared_ptr<ITableItem>>& datas);
};

} // namespace TernGames
