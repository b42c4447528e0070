/*
 * Ties the table columns ID and Text to the members of the record.
 */
#include "game/data/Languages.h"

namespace TernGames {
namespace {

const TableField<Languages> kFields[] = {
    Field<&Languages::ID>("ID"),
    Field<&Languages::Text>("Text"),
};

} // namespace

std::span<const TableField<Languages>> Languages::TableFields() {
    return kFields;
}

} // namespace TernGames
