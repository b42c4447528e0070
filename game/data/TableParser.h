#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/TableField.h"
#include "game/data/TableGrid.h"
#include "game/data/TableResult.h"

namespace TernGames {

// Reads tab-separated table text: line 1 describes the columns, line 2 names the record fields, every
// further line is one record. Record types declare their columns in a static `TableFields()` returning a
// span of TableField<T>. Stateless apart from where texts come from; never throws.
class TableParser {
public:
    using TextLoader = std::function<std::optional<std::string>(const std::string& name)>;

    // Where Parse<T> gets a table's text by table name (the text-asset cache, once it exists). By default
    // it reads the built-in resource "Tables/<name>".
    static void SetTextAssetLoader(TextLoader loader);
    // Where ParseTable reads built-in resources by path ("Tables/Languages").
    static void SetResourceLoader(TextLoader loader);
    static void ResetLoaders();

    // One record per value line, or Missing (no text, too few lines) or Failed (a cell did not convert).
    template <class T> static TableResult<TableRecords<T>> Parse(const std::string& name);

    // The start records first, then one record per value line, then additionArrLen null slots.
    template <class T>
    static TableResult<TableRecords<T>> ParseValue(std::string_view value, size_t additionArrLen,
                                                   std::span<const std::shared_ptr<T>> startArray = {});

    // The built-in resource "Tables/<name>" as a grid of text cells.
    static TableResult<TableGrid> ParseTable(const std::string& name);

    // Splits at tabs, dropping empty cells.
    static std::vector<std::string_view> ParseLine(std::string_view line);
    // Splits at line feeds and carriage returns, dropping every empty line.
    static std::vector<std::string_view> SplitLines(std::string_view text);
    // Cell k of a value line (split at every tab, empty cells kept), empty when the line is shorter.
    static std::string_view CellAt(std::string_view line, size_t k);

private:
    template <class T>
    static bool ReadRecords(std::string_view text, const std::vector<std::string_view>& lines,
                            TableRecords<T>& out, std::string& error);

    // "line 7, column 5 (StartTime): ", the line counted in the text as written (blank lines too).
    static std::string Position(std::string_view text, std::string_view line, size_t column,
                                std::string_view name);
    static std::optional<std::string> LoadTextAsset(const std::string& name);
    static void LogDebug(std::string_view text);
    static void LogError(std::string_view text);
    static void LogCellFailure(const std::string& failure, size_t lineIndex, size_t column,
                               std::string_view name, std::string_view want, std::string_view cell);
};

namespace detail {

// Word-at-a-time search: flags the bytes of w equal to c. The lowest flag is always a true match (borrows
// only run upward), which is all a forward search needs.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;
inline uint64_t BytesEqual(uint64_t w, char c) {
    const uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
    return (x - kOnes) & ~x & kHighs;
}

inline uint64_t LoadWord(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

// First line feed or carriage return in [p, end), or end.
inline const char* FindLineEnd(const char* p, const char* end) {
    while (end - p >= 8) {
        const uint64_t w = LoadWord(p);
        if (const uint64_t m = BytesEqual(w, '\n') | BytesEqual(w, '\r'))
            return p + (std::countr_zero(m) >> 3);
        p += 8;
    }
    while (p != end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

// A cell of at most nine digits with an optional "-" that ends at a tab or at end: stores it and returns
// where it ends. Anything else (empty, blanks, a fraction, a longer number) returns null and writes nothing.
inline const char* ScanPlainInt32(const char* p, const char* end, int32_t& out) {
    const bool negative = p != end && *p == '-';
    const char* q = negative ? p + 1 : p;
    const char* const digits = q;
    // No digit limit in the loop: a longer number wraps, and is refused by its length below.
    uint32_t value = 0;
    for (; q != end; ++q) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*q)) - unsigned('0');
        if (digit > 9) break;
        value = value * 10 + digit;
    }
    const size_t count = static_cast<size_t>(q - digits);
    if (count == 0 || count > 9 || (q != end && *q != '\t')) return nullptr;
    out = negative ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
    return q;
}

// First tab in [p, end), or end.
inline const char* FindTab(const char* p, const char* end) {
    while (end - p >= 8) {
        if (const uint64_t m = BytesEqual(LoadWord(p), '\t')) return p + (std::countr_zero(m) >> 3);
        p += 8;
    }
    while (p != end && *p != '\t')
        ++p;
    return p;
}

// Fills one record from one value line; returns the column whose cell did not convert, or null. Kept small
// and separate so the cell loop runs in registers.
template <class T>
const TableField<T>* const* ReadLine(T& record, const char* p, const char* const end,
                                     const TableField<T>* const* column,
                                     const TableField<T>* const* const last, std::string& error) {
    for (; column != last; ++column) {
        const TableField<T>* const field = *column;
        const char* cellEnd = nullptr;
        // Most cells are plain integers: read them while finding their end.
        if (field && field->kind == TableFieldKind::Int32)
            cellEnd = ScanPlainInt32(p, end, record.*(field->int32Member));
        if (!cellEnd) {
            cellEnd = FindTab(p, end);
            if (field && cellEnd != p &&
                !field->Store(record, std::string_view(p, static_cast<size_t>(cellEnd - p)), error))
                return column;
        }
        if (field && field->bounded && cellEnd != p && !field->CheckRange(record, error)) return column;
        if (cellEnd == end) break;
        p = cellEnd + 1;
    }
    return nullptr;
}

} // namespace detail

template <class T>
bool TableParser::ReadRecords(std::string_view text, const std::vector<std::string_view>& lines,
                              TableRecords<T>& out, std::string& error) {
    // Column k -> field, from line 2; empty header cells are dropped, so names count without them.
    const std::span<const TableField<T>> fields = T::TableFields();
    std::vector<const TableField<T>*> columns;
    size_t mapped = 0;
    for (std::string_view name : ParseLine(lines[1])) {
        const TableField<T>* match = nullptr;
        for (const TableField<T>& f : fields) {
            if (f.name == name) {
                match = &f;
                break;
            }
        }
        columns.push_back(match);
        if (match) mapped = columns.size();
    }
    columns.resize(mapped);

    // One allocation for the whole table; every record shares ownership of it.
    auto block = std::make_shared<std::vector<T>>(lines.size() - 2);
    const TableField<T>* const* const firstColumn = columns.data();
    const TableField<T>* const* const lastColumn = firstColumn + columns.size();
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const TableField<T>* const* failed = detail::ReadLine(
            (*block)[i - 2], line.data(), line.data() + line.size(), firstColumn, lastColumn, error);
        if (failed) {
            const size_t k = static_cast<size_t>(failed - firstColumn);
            error = Position(text, line, k, (*failed)->name) + error;
            LogCellFailure(error, i, k, (*failed)->name, (*failed)->typeName, CellAt(line, k));
            return false;
        }
    }
    for (T& record : *block)
        out.emplace_back(block, &record);
    return true;
}

template <class T> TableResult<TableRecords<T>> TableParser::Parse(const std::string& name) {
    LogDebug(name + " Text Asset ");
    const std::optional<std::string> text = LoadTextAsset(name);
    if (!text) {
        LogError(name + " 表格文件为空，查看Tables.json.txt中是否添加了表，或者是否在表加载完之前使用了表");
        return TableResult<TableRecords<T>>::Missing();
    }
    const std::vector<std::string_view> lines = SplitLines(*text);
    if (lines.size() < 3) {
        LogError("表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：" + name);
        return TableResult<TableRecords<T>>::Missing();
    }
    TableRecords<T> records;
    records.reserve(lines.size() - 2);
    std::string error;
    if (!ReadRecords<T>(*text, lines, records, error)) {
        LogError("表格文件解析错误：name:" + name + ",error:" + error);
        return TableResult<TableRecords<T>>::Failed(std::move(error));
    }
    return TableResult<TableRecords<T>>::Ok(std::move(records));
}

template <class T>
TableResult<TableRecords<T>> TableParser::ParseValue(std::string_view value, size_t additionArrLen,
                                                     std::span<const std::shared_ptr<T>> startArray) {
    if (value.empty()) {
        LogError("数据为空");
        return TableResult<TableRecords<T>>::Missing();
    }
    const std::vector<std::string_view> lines = SplitLines(value);
    if (lines.size() < 3) {
        LogError("表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：" + TableCell::Excerpt(value, 80, true));
        return TableResult<TableRecords<T>>::Missing();
    }
    TableRecords<T> records;
    records.reserve(startArray.size() + lines.size() - 2 + additionArrLen);
    records.insert(records.end(), startArray.begin(), startArray.end());
    std::string error;
    if (!ReadRecords<T>(value, lines, records, error)) {
        LogError("表格文件行数错误：" + TableCell::Excerpt(value, 80, true));
        return TableResult<TableRecords<T>>::Failed(std::move(error));
    }
    records.resize(records.size() + additionArrLen);
    return TableResult<TableRecords<T>>::Ok(std::move(records));
}

} // namespace TernGames
