#include "game/ui/ScrollViewExpand.h"

namespace TernGames {

void ScrollViewExpand::SetTableItems(const std::vector<std::shared_ptr<ITableItem>>& datas) {
    (void)datas;
}

} // namespace TernGames
