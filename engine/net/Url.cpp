/*
 * Small string helpers for building and reading addresses: encoding paths, filling templates,
 * turning file addresses into paths and telling whether a host is local. They keep no state
 * between calls. FileUrlToPath relies on PercentDecode, and malformed input yields an unchanged
 * character, an empty optional or false.
 */
#include "engine/net/Url.h"

#include <cctype>

namespace engine {

namespace {
// Plain ASCII ranges, so the result does not depend on the locale.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}
// Returns -1 for a character that is not a hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::string PercentEncodePath(std::string_view path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || c == '/') {
            out += ch;
        } else {
            out += '%';
            // High half first: a blank, 0x20, becomes %20. Multi-byte UTF-8 characters are encoded
            // byte by byte.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist, so "%4" at the end is copied as is.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                // The loop adds the third step. Decoded bytes are not read again: "%2541" gives
                // "%41", not "A".
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string FillUrlTemplate(std::string_view urlTemplate, std::string_view text) {
    static constexpr std::string_view kSlot = "{0}";
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t at = urlTemplate.find(kSlot, start);
        if (at == std::string_view::npos) break;
        out.append(urlTemplate.substr(start, at - start));
        out.append(text);
        // The search continues in the template after the slot, so a "{0}" inside the inserted text
        // is left alone.
        start = at + kSlot.size();
    }
    out.append(urlTemplate.substr(start));
    return out;
}

std::optional<std::filesystem::path> FileUrlToPath(std::string_view url) {
    static constexpr std::string_view kScheme = "file://";
    if (url.size() < kScheme.size()) return std::nullopt;
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return std::nullopt;
    std::string_view rest = url.substr(kScheme.size());
    if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
    if (rest.empty()) return std::nullopt;
    std::string decoded = PercentDecode(rest);
    // Checked after decoding, since "%00" only then becomes a NUL.
    if (decoded.find('\0') != std::string::npos) return std::nullopt;
    return std::filesystem::path(decoded);
}

bool IsOnThisMachine(std::string_view url) {
    if (url.substr(0, 7) == "file://") return true;
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string_view rest = url.substr(scheme + 3);
    // The path is cut first, so an "@" inside it is not mistaken for the end of user info.
    rest = rest.substr(0, rest.find('/'));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    std::string_view host;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return false;
        // Brackets stay on the host, because the colons inside are not a port separator.
        host = rest.substr(0, close + 1);
    } else {
        host = rest.substr(0, rest.find(':'));
    }
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8, written as four numbers (a name that merely starts with "127." is elsewhere).
    if (host.substr(0, 4) != "127.") return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

} // namespace engine
