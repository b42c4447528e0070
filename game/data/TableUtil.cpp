/*
 * Splits list cells at each bar with one shared walker, so the integer and text forms of a cell
 * have the same number of pieces.
 */
#include "game/data/TableUtil.h"

#include "game/data/TableCell.h"

namespace TernGames {
namespace {

template <class F> void ForEachPiece(std::string_view val, F&& f) {
    size_t start = 0;
    while (true) {
        const size_t bar = val.find('|', start);
        // With no bar left the remainder is the last piece, so empty text still gives one piece,
        // which IntArray reads as 0.
        if (bar == std::string_view::npos) {
            f(val.substr(start));
            return;
        }
        f(val.substr(start, bar - start));
        start = bar + 1;
    }
}

} // namespace

std::vector<int32_t> TableUtil::IntArray(std::string_view val) {
    std::vector<int32_t> result;
    ForEachPiece(val, [&](std::string_view piece) {
        int32_t value = 0;
        // Failed pieces are stored too, so later ones keep their positions.
        if (!TableCell::TryInteger(piece, value)) value = 0;
        result.push_back(value);
    });
    return result;
}

std::vector<std::string> TableUtil::StringArray(std::string_view val) {
    std::vector<std::string> result;
    ForEachPiece(val, [&](std::string_view piece) { result.emplace_back(piece); });
    return result;
}

} // namespace TernGames
