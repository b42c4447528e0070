/*
 * Ties the table columns Id, Name, Percent and PercentOldUser to the record's members; the
 * returned span views a static array.
 */
#include "game/data/ChannelData.h"

namespace TernGames {
namespace {

const TableField<ChannelData> kFields[] = {
    Field<&ChannelData::Id>("Id"),
    Field<&ChannelData::Name>("Name"),
    Field<&ChannelData::Percent>("Percent"),
    Field<&ChannelData::PercentOldUser>("PercentOldUser"),
};

} // namespace

std::span<const TableField<ChannelData>> ChannelData::TableFields() {
    return kFields;
}

} // namespace TernGames
