#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Percent-encodes a relative path for a URL: every byte but the unreserved ones (letters, digits,
// "-._~") and the "/" between segments becomes %XX, so a name with blanks, "?", "#" or "%" stays a name.
std::string PercentEncodePath(std::string_view path);
// %XX back to bytes; a stray "%" stays as it is.
std::string PercentDecode(std::string_view text);
// Puts the text in place of every "{0}" of an address template by plain replacement, so braces or
// format characters elsewhere in either text mean nothing.
std::string FillUrlTemplate(std::string_view urlTemplate, std::string_view text);
// The local path of a "file://" address (an optional "localhost" host, percent-decoded); none for any
// other address or one that decodes to a NUL.
std::optional<std::filesystem::path> FileUrlToPath(std::string_view url);
// Whether the address names this machine: a "file://" address, or a host of "localhost", 127.x.x.x or [::1].
bool IsOnThisMachine(std::string_view url);

} // namespace engine
