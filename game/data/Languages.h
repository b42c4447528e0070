#pragma once
#include <span>
#include <string>

#include "game/data/ITableItem.h"
#include "game/data/TableField.h"

namespace TernGames {

// The record the language table is declared with; LanguagesManager reads that table as a grid instead.
class Languages : public ITableItem {
public:
    std::string ID;
    std::string Text;

    int Key() override { return 0; }
    static std::span<const TableField<Languages>> TableFields();
};

} // namespace TernGames
