/*
 * Fetches table text through two replaceable loaders and cuts it into lines and cells that are
 * views into that text, so the text must outlive them. ParseTable runs the whole path here: load
 * by resource path, split, size a grid from the name line, copy the cells in. Parse<T> uses the
 * same splitter but fetches by bare table name, and a cell that fails there comes back here for
 * its position and log text.
 */
#include "game/data/TableParser.h"

#include <cstring>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/WorldState.h"
#include "engine/files/Resources.h"
#include "game/shell/GameLog.h"

namespace TernGames {
namespace {

std::optional<std::string> LoadBuiltInResource(const std::string& path) {
    return engine::Resources::LoadText(path);
}

std::optional<std::string> LoadBuiltInTable(const std::string& name) {
    return LoadBuiltInResource("Tables/" + name);
}

struct Loaders {
    TableParser::TextLoader textAsset = LoadBuiltInTable;
    TableParser::TextLoader resource = LoadBuiltInResource;
};

Loaders& loaders() {
    // Installed loaders reach into the world that installed them, so they go with it.
    static engine::WorldLocal<Loaders> l;
    return *l;
}

Loaders& installed() {
    return loaders();
}

} // namespace

// An empty loader puts the built-in one back, so the stored function can be called without a
// check.
void TableParser::SetTextAssetLoader(TextLoader loader) {
    installed().textAsset = loader ? std::move(loader) : TextLoader(LoadBuiltInTable);
}

void TableParser::SetResourceLoader(TextLoader loader) {
    installed().resource = loader ? std::move(loader) : TextLoader(LoadBuiltInResource);
}

void TableParser::ResetLoaders() {
    loaders() = Loaders{};
}

std::optional<std::string> TableParser::LoadTextAsset(const std::string& name) {
    return loaders().textAsset(name);
}

void TableParser::LogDebug(std::string_view text) {
    TernGameLibs::GameLog::Debug(text);
}

void TableParser::LogError(std::string_view text) {
    engine::Log::Error(text);
}

void TableParser::LogCellFailure(const std::string& failure, size_t lineIndex, size_t column,
                                 std::string_view name, std::string_view want, std::string_view cell) {
    LogError(failure);
    std::string line =
        "ParseError: Row=" + std::to_string(lineIndex + 1) + " Column=" + std::to_string(column + 1);
    line += " Name=";
    line += name;
    line += " Want=";
    line += want;
    line += " Get=";
    line += TableCell::Excerpt(cell);
    LogError(line);
}

// The line must be a view into this very text, because the walk stops on pointer equality.
std::string TableParser::Position(std::string_view text, std::string_view line, size_t column,
                                  std::string_view name) {
    // The line is a view into the text: count the breaks before it, a CR LF pair as one.
    size_t number = 1;
    const char* const at = line.data();
    for (const char* p = text.data(); p != at; ++p)
        if (*p == '\n' || (*p == '\r' && (p + 1 == at || p[1] != '\n'))) ++number;
    std::string out = "line " + std::to_string(number) + ", column " + std::to_string(column + 1) + " (";
    out += name;
    out += "): ";
    return out;
}

std::vector<std::string_view> TableParser::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(text.size() / 32 + 4);
    const char* p = text.data();
    const char* const end = p + text.size();
    // Most texts end their lines with a bare line feed; the library search is much faster than ours then.
    if (!std::memchr(p, '\r', text.size())) {
        while (p != end) {
            const char* q = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!q) q = end;
            if (q != p) lines.emplace_back(p, static_cast<size_t>(q - p));
            p = q == end ? end : q + 1;
        }
        return lines;
    }
    while (p != end) {
        const char* q = detail::FindLineEnd(p, end);
        if (q != p) lines.emplace_back(p, static_cast<size_t>(q - p));
        // Skipping the whole run of breaks takes CR LF pairs and blank lines at once; only breaks
        // at the very start still give an empty piece, which the q != p test drops.
        p = q;
        while (p != end && (*p == '\n' || *p == '\r'))
            ++p;
    }
    return lines;
}

// Cells after a dropped empty one move left: "a\t\tb" gives b at index 1, whereas CellAt finds it
// at 2.
std::vector<std::string_view> TableParser::ParseLine(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t start = 0;
    // After a trailing tab start equals the size; that last pass adds nothing and ends the loop.
    while (start <= line.size()) {
        size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) tab = line.size();
        if (tab != start) cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    return cells;
}

std::string_view TableParser::CellAt(std::string_view line, size_t k) {
    size_t start = 0;
    for (size_t i = 0; i < k; ++i) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) return {};
        start = tab + 1;
    }
    // With no further tab, find returns npos and substr clips the huge length to the rest of the
    // line.
    return line.substr(start, line.find('\t', start) - start);
}

TableResult<TableGrid> TableParser::ParseTable(const std::string& name) {
    const std::optional<std::string> text = loaders().resource("Tables/" + name);
    if (!text) {
        LogError("无法加载表格文件：" + name);
        return TableResult<TableGrid>::Missing();
    }
    const std::vector<std::string_view> lines = SplitLines(*text);
    if (lines.size() < 3) {
        LogError("表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：" + name);
        return TableResult<TableGrid>::Missing();
    }
    // One spare column beyond the header's names; the last row stays empty because line 1 is not kept.
    TableGrid grid(ParseLine(lines[1]).size() + 1, lines.size());
    for (size_t n = 1; n < lines.size(); ++n) {
        const std::vector<std::string_view> cells = ParseLine(lines[n]);
        // Tested before copying, since Cell checks no bounds and a surplus cell would land in the
        // next row. Three names make four columns, so a fifth cell fails the table.
        if (cells.size() > grid.Columns()) {
            LogError("表格文件行数错误：" + name);
            return TableResult<TableGrid>::Failed("line " + std::to_string(n + 1) + " has " +
                                                  std::to_string(cells.size()) + " cells, more than the " +
                                                  std::to_string(grid.Columns()) + " columns");
        }
        for (size_t c = 0; c < cells.size(); ++c)
            grid.Cell(c, n - 1) = TableCell::CollapseQuotes(cells[c]);
    }
    return TableResult<TableGrid>::Ok(std::move(grid));
}

} // namespace TernGames
