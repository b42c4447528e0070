/*
 * Binds the column names of the UIConst table to the members of UIConstData; TableFields hands out
 * a view of that static array, not a copy.
 */
#include "game/data/UIConstData.h"

namespace TernGames {
namespace {

const TableField<UIConstData> kFields[] = {
    Field<&UIConstData::Id>("Id"),
    Field<&UIConstData::des>("des"),
    Field<&UIConstData::UI_Fade_Time>("UI_Fade_Time"),
    Field<&UIConstData::MaxPopWndCount>("MaxPopWndCount"),
    Field<&UIConstData::value>("value"),
};

} // namespace

std::span<const TableField<UIConstData>> UIConstData::TableFields() {
    return kFields;
}

} // namespace TernGames
