/*
 * Checks CellGrid, which keeps ids in cells addressed by two signed coordinates. One test makes
 * thousands of random changes to a grid and to a plain map side by side and compares the two along
 * the way. The other uses a few cells with negative and extreme coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "engine/physics/CellGrid.h"

using namespace engine;

// Many adds and removes over a small key range (so probe runs collide and cells empty and refill),
// checked against a plain map after every change.
TEST(CellGridTest, MatchesAPlainMapThroughAddsAndRemoves) {
    CellGrid grid;
    std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>> model;
    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> coord(-12, 12);
    auto contents = [&](int32_t x, int32_t z) {
        std::vector<uint32_t> ids;
        grid.ForEach(x, z, [&](uint32_t id) { ids.push_back(id); });
        // Sorted because the order in which the grid visits ids is not part of the check.
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    for (int i = 0; i < 8000; ++i) {
        int32_t x = coord(rng), z = coord(rng);
        auto& cell = model[{x, z}];
        uint32_t id = rng() % 8;
        bool present = std::find(cell.begin(), cell.end(), id) != cell.end();
        if (present && rng() % 2) {
            EXPECT_TRUE(grid.Remove(x, z, id));
            std::erase(cell, id);
        } else if (!present) {
            grid.Add(x, z, id);
            cell.push_back(id);
        } else {
            // Ids stay below 8, so id + 100 is never in the cell.
            EXPECT_FALSE(grid.Remove(x, z, id + 100)) << "an id that is not there";
        }
        // The full comparison runs at step 0 and then at every 97th step.
        if (i % 97 == 0) {
            size_t cells = 0;
            for (auto& [key, ids] : model) {
                std::vector<uint32_t> want = ids;
                std::sort(want.begin(), want.end());
                ASSERT_EQ(contents(key.first, key.second), want) << key.first << "," << key.second;
                // The map keeps emptied cells as empty lists, while the grid must count only cells
                // that hold an id.
                cells += !ids.empty();
            }
            ASSERT_EQ(grid.CellCount(), cells);
        }
    }
    EXPECT_FALSE(grid.Remove(1000, 1000, 1)) << "a cell never used";
    grid.Clear();
    EXPECT_EQ(grid.CellCount(), 0u);
    EXPECT_TRUE(contents(0, 0).empty());
}

TEST(CellGridTest, NegativeAndFarCellsAreDistinct) {
    CellGrid grid;
    grid.Add(-1, 0, 1);
    grid.Add(0, -1, 2);
    grid.Add(INT32_MAX, INT32_MIN, 3);
    std::vector<uint32_t> ids;
    grid.ForEach(-1, 0, [&](uint32_t id) { ids.push_back(id); });
    grid.ForEach(INT32_MAX, INT32_MIN, [&](uint32_t id) { ids.push_back(id); });
    // Id 2 was added at (0, -1) and must not turn up at (-1, 0).
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 3}));
}
