/*
 * Checks that splitting text at "|" keeps a place for every piece, so that positions in the
 * resulting number or string list still match the text.
 */
#include "game/data/TableUtil.h"

#include <gtest/gtest.h>

using TernGames::TableUtil;

namespace {

// A piece that is not a whole int32 becomes 0 without moving its neighbours: in the last case the
// word, the decimal and the number too large for the type all give 0 around the 2.
TEST(TableUtil, IntArrayKeepsEmptyPiecesAsZero) {
    struct Case {
        const char* val;
        std::vector<int32_t> expected;
    } cases[] = {
        {"3|5|", {3, 5, 0}},
        {"", {0}},
        {"1001|1002|1003", {1001, 1002, 1003}},
        {"|7", {0, 7}},
        {" 4 |-2|+6", {4, -2, 6}},
        {"x|2|7.0|99999999999", {0, 2, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableUtil::IntArray(c.val), c.expected) << c.val;
}

TEST(TableUtil, StringArrayKeepsEmptyPieces) {
    EXPECT_EQ(TableUtil::StringArray("box|flag"), (std::vector<std::string>{"box", "flag"}));
    EXPECT_EQ(TableUtil::StringArray("a||b|"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(TableUtil::StringArray(""), (std::vector<std::string>{""}));
}

} // namespace
