#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TernGameRes {

// What the manifest readers share: lines split at "\n" and "\r" with empty pieces dropped, a leading
// byte-order mark removed, fields split at any of the separators, decimal 32-bit numbers.
std::vector<std::string> SplitManifestLines(std::string_view text);
std::string RemoveBom(std::string_view text);
std::vector<std::string> SplitFields(std::string_view line, std::string_view separators);
std::optional<std::int32_t> ParseInt32(std::string_view text);
bool IsHeaderLine(std::string_view line);
// "Ver:N|FileCount:M" into its two numbers.
std::optional<std::pair<std::int32_t, std::int32_t>> ParseGroupHeader(std::string_view line);
// A group name is one safe path segment; group (path + name) and file names are safe relative paths.
bool IsSafeGroupName(const std::string& groupname, const std::string& grouppath);
bool IsSafeFileName(const std::string& name);

// A file line, "name|hash|length" ("@" also separates). A line without a length or with an unsafe name is
// logged against its group and gives nothing.
struct ManifestFileLine {
    std::string name, hash;
    std::int32_t length = 0;
};
std::optional<ManifestFileLine> ParseFileLine(const std::string& line, const std::string& group);

} // namespace TernGameRes
