/*
 * Holds one row of the interface constants table, keyed by Id, with its members zero or empty
 * until a column fills them.
 */
#pragma once
#include <span>
#include <string>

#include "game/data/ITableItem.h"
#include "game/data/TableField.h"

namespace TernGames {

// A user-interface constant (table "UIConst").
class UIConstData : public ITableItem {
public:
    int Id = 0;
    std::string des;
    float UI_Fade_Time = 0;
    float MaxPopWndCount = 0;
    float value = 0;

    int Key() override { return Id; }
    static std::span<const TableField<UIConstData>> TableFields();
};

} // namespace TernGames
