#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace TernGames {

// A table read as bare text cells, indexed [column, row]. Row r holds text line r + 2 (the description
// line is not kept); a cell a line did not reach reads as empty.
class TableGrid {
public:
    TableGrid() = default;
    TableGrid(size_t columns, size_t rows) : m_columns(columns), m_rows(rows), m_cells(columns * rows) {}

    size_t Columns() const { return m_columns; }
    size_t Rows() const { return m_rows; }
    const std::string& Cell(size_t column, size_t row) const { return m_cells[row * m_columns + column]; }
    std::string& Cell(size_t column, size_t row) { return m_cells[row * m_columns + column]; }

private:
    size_t m_columns = 0;
    size_t m_rows = 0;
    std::vector<std::string> m_cells;
};

} // namespace TernGames
