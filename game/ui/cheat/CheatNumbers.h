#pragma once
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace TernGames::CheatNumbers {

// Typed numbers may carry blanks around them and a leading '+'; nothing else is accepted, and parsing
// never throws.
inline std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    return s;
}

// A finite number, or none.
inline std::optional<float> ReadNumber(std::string_view text) {
    const std::string_view s = Trim(text);
    float v = 0.f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A 32-bit integer, or none.
inline std::optional<int> ReadInteger(std::string_view text) {
    const std::string_view s = Trim(text);
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The shortest text that reads back as the same number ("16", "0.9", "1.2").
inline std::string Format(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

} // namespace TernGames::CheatNumbers
