#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// File helpers that never throw: failures come back as an empty or false result plus a log line naming
// the path and the error. A missing file on read is an empty result without a log line.
namespace engine {

// Joins a relative path taken from data (manifests, tables, charts) onto base. Refused (empty result):
// empty text, an absolute path, a NUL, an empty, "." or ".." segment (so "a//b" and "a/" too), and
// anything whose normalised form leaves base. '\' counts as a separator, so "a\..\b" is refused as well.
// The check is lexical: symlinks inside base are trusted.
std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& base, std::string_view relative);

std::optional<std::string> ReadFile(const std::filesystem::path& path);
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);

// Writes a sibling temporary file, syncs it and renames it over the target, so a reader sees the old
// content or the new, never half a file. Creates the folder when missing. On failure the old content
// stays and the temporary is removed.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// The same without a log line: the error's text comes back for the caller to report in its own words.
bool TryWriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// True when the folder exists afterwards.
bool CreateDirectories(const std::filesystem::path& path);
// Removes a file (or an empty folder); true when nothing is left at the path, also when nothing was there.
bool RemoveFile(const std::filesystem::path& path);
// Whether a regular file (or a symlink to one) is at the path.
bool FileExists(const std::filesystem::path& path);

} // namespace engine
