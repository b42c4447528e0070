/*
 * Compares two dotted version strings as numbers. CheckIsNewVersion splits both strings at the
 * dots, parses the first three parts of each and lets the first unequal pair decide. The helpers
 * keep no state, so a result depends on the two arguments alone.
 */
#include "game/resources/BuildUtils.h"

#include "game/shell/GameLog.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace TernGameRes {

namespace {
std::vector<std::string> SplitDots(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs once more than there are dots, so "1.2." gives "1", "2" and "", and an empty string
    // gives one empty part.
    for (;;) {
        size_t dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// A decimal 32-bit integer, blanks around it allowed.
std::optional<std::int32_t> ParseInt(std::string s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    // from_chars does not accept a leading plus.
    if (!s.empty() && s.front() == '+') s.erase(s.begin());
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "3b"; a number too large for 32 bits is reported through ec.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}
} // namespace

bool BuildUtils::CheckIsNewVersion(const std::string& sourceVersion, const std::string& targetVersion) {
    auto source = SplitDots(sourceVersion);
    auto target = SplitDots(targetVersion);
    if (source.size() < 3 || target.size() < 3) return false;
    std::int32_t s[3], t[3];
    for (int i = 0; i < 3; ++i) {
        auto a = ParseInt(source[i]);
        auto b = ParseInt(target[i]);
        if (!a || !b) {
            std::string bad = !a ? source[i] : target[i];
            TernGameLibs::GameLog::Error("parse version error. clientversion: {0} serverversion: {1}\n {2}\n{3}",
                                         sourceVersion, targetVersion, "not a number: \"" + bad + "\"", "");
            return false;
        }
        s[i] = *a;
        t[i] = *b;
    }
    // For 1.9.5 against 1.10.0 the middle pair decides, 10 > 9, and the last is not looked at.
    // Equal versions give false.
    if (t[0] != s[0]) return t[0] > s[0];
    if (t[1] != s[1]) return t[1] > s[1];
    return t[2] > s[2];
}

} // namespace TernGameRes
