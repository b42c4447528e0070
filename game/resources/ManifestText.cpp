/*
 * Turns manifest text into lines, fields and numbers, and refuses lines whose names fail the path
 * checks. Bad input comes back as an empty optional or false rather than an exception, so each
 * reader decides whether to skip a line or give up.
 */
#include "game/resources/ManifestText.h"

#include "game/resources/FileUtility.h"
#include "game/shell/GameLog.h"

#include <charconv>

namespace TernGameRes {

using TernGameLibs::GameLog;

std::vector<std::string> SplitManifestLines(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    // Runs one step past the end so that a last line without a newline is still added. In "a\r\nb"
    // the empty piece between the two breaks is dropped.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
        if (i > start) out.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
    return out;
}

std::string RemoveBom(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return std::string(text);
}

// Empty fields are kept, so positions hold: "a||5" gives "a", "" and "5". Even an empty line gives
// one field, which makes f[0] valid for callers.
std::vector<std::string> SplitFields(std::string_view line, std::string_view separators) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = line.find_first_of(separators, start);
        out.emplace_back(line.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts a minus sign but not a plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end check refuses trailing characters, as in "12x"; a number outside 32 bits sets ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

bool IsHeaderLine(std::string_view line) {
    return line.substr(0, 4) == "Ver:";
}

std::optional<std::pair<std::int32_t, std::int32_t>> ParseGroupHeader(std::string_view line) {
    static constexpr std::string_view kCount = "|FileCount:";
    if (!IsHeaderLine(line)) return std::nullopt;
    line.remove_prefix(4);
    // For "Ver:7|FileCount:120" the marker is found at 1 once the prefix is gone, leaving "7"
    // before it and "120" after.
    size_t at = line.find(kCount);
    if (at == std::string_view::npos) return std::nullopt;
    auto ver = ParseInt32(line.substr(0, at));
    auto count = ParseInt32(line.substr(at + kCount.size()));
    if (!ver || !count) return std::nullopt;
    return std::make_pair(*ver, *count);
}

bool IsSafeGroupName(const std::string& groupname, const std::string& grouppath) {
    if (groupname.find_first_of("/\\") != std::string::npos) return false;
    // The two are joined without a separator, so grouppath has to bring its own trailing slash.
    return IsSafeRelativePath(groupname) && IsSafeRelativePath(grouppath + groupname);
}

bool IsSafeFileName(const std::string& name) {
    return IsSafeRelativePath(name);
}

std::optional<ManifestFileLine> ParseFileLine(const std::string& line, const std::string& group) {
    auto f = SplitFields(line, "|@");
    // Fields after the third are ignored, and a line with fewer than three never reaches f[2].
    auto length = f.size() >= 3 ? ParseInt32(f[2]) : std::nullopt;
    if (!length) {
        GameLog::Error("(ver)bad file line: " + group + " " + line);
        return std::nullopt;
    }
    if (!IsSafeFileName(f[0])) {
        GameLog::Error("(ver)bad file name refused: " + group + " " + f[0]);
        return std::nullopt;
    }
    return ManifestFileLine{f[0], f[1], *length};
}

} // namespace TernGameRes
