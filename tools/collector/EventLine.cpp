/*
 * Turns one line of received text into a checked EventLine, or into a message saying why it was
 * refused. ParseEventLine checks size, JSON, sequence number, schema, text fields, time, ids and
 * properties in that order and stops at the first failure. The checks are strict so that a bad
 * line is refused alone instead of making the database reject the batch it came in. The functions
 * keep no state between calls.
 */
#include "tools/collector/EventLine.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

namespace collector {
namespace {

using nlohmann::json;

// Reads exactly `n` digits; a sign, a space or the end of the text fails. The callers ask for at
// most four, so `out` cannot overflow.
bool Digits(std::string_view s, std::size_t from, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = from; i < from + n; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// The database refuses NUL in text and in jsonb, which would fail the whole batch: such a line is refused
// here instead. Walked with a stack of its own, so a deep line cannot exhaust ours.
const char* CheckValue(const json& root) {
    // Returns null when all is well, otherwise a fixed text. The root has depth 0 and plain values
    // count as a level too: in {"a":[1]} the array is at 1 and the number at 2. Depth kMaxDepth
    // itself is still allowed.
    std::vector<std::pair<const json*, int>> stack{{&root, 0}};
    while (!stack.empty()) {
        // A copy, not a reference, since pop_back destroys the element.
        auto [v, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxDepth) return "the properties are nested too deep";
        if (v->is_string()) {
            if (v->get_ref<const std::string&>().find('\0') != std::string::npos) return "a text holds a NUL character";
        } else if (v->is_object()) {
            for (auto it = v->begin(); it != v->end(); ++it) {
                if (it.key().find('\0') != std::string::npos) return "a property name holds a NUL character";
                stack.push_back({&it.value(), depth + 1});
            }
        } else if (v->is_array()) {
            for (const auto& e : *v) stack.push_back({&e, depth + 1});
        } else if (v->is_number_float() && !std::isfinite(v->get<double>())) {
            // The JSON library writes such a number as null, so letting it through would change
            // the value unnoticed.
            return "a number is out of range";
        }
    }
    return nullptr;
}

// `out` is written only once every check has passed. The limit counts bytes, not characters.
bool TextField(const json& j, const char* key, bool mayBeEmpty, std::string& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) {
        error = std::string("\"") + key + "\" is missing or not a text";
        return false;
    }
    const auto& s = it->get_ref<const std::string&>();
    if ((!mayBeEmpty && s.empty()) || s.size() > kMaxNameBytes) {
        error = std::string("\"") + key + (s.empty() ? "\" is empty" : "\" is too long");
        return false;
    }
    // Must be unsigned: as signed chars the bytes of non-ASCII UTF-8 would be negative and pass
    // for control characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) {
            error = std::string("\"") + key + "\" holds a control character";
            return false;
        }
    out = s;
    return true;
}

} // namespace

bool IsUtcTime(std::string_view t) {
    // 2026-12-25T01:02:03Z or 2026-12-25T01:02:03.456Z
    int y, mo, d, h, mi, s, ms;
    // The length is settled first, so the fixed positions read below are all inside the text.
    if (t.size() != 20 && t.size() != 24) return false;
    if (!Digits(t, 0, 4, y) || t[4] != '-' || !Digits(t, 5, 2, mo) || t[7] != '-' || !Digits(t, 8, 2, d) ||
        t[10] != 'T' || !Digits(t, 11, 2, h) || t[13] != ':' || !Digits(t, 14, 2, mi) || t[16] != ':' ||
        !Digits(t, 17, 2, s))
        return false;
    if (t.size() == 24 && (t[19] != '.' || !Digits(t, 20, 3, ms))) return false;
    if (t.back() != 'Z') return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Leap seconds (":60") and hour 24 are refused. The month is checked here before it is used as
    // an index into kDays.
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return false;
    // 2024 and 2000 are leap years, 2100 is not; so February has 28 + 1 = 29 days in 2024, and
    // 2023-02-29 is refused.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[mo - 1] + (mo == 2 && leap ? 1 : 0);
}

// Takes the 8-4-4-4-12 form in lower case only; capitals are refused, and the version digits are
// not looked at.
bool IsUuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// `text` is one line without its newline. A trailing carriage return is dropped before measuring,
// and the size is checked before parsing, so an overlong line costs no parse.
ParsedLine ParseEventLine(std::string_view text, std::size_t maxBytes) {
    ParsedLine out;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.size() > maxBytes) {
        out.error = "the line is longer than " + std::to_string(maxBytes) + " bytes";
        return out;
    }
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        out.error = "not a JSON object";
        return out;
    }
    auto seq = j.find("seq");
    // A value such as 1.0 counts as a float and is refused. A whole number too large for 64 signed
    // bits turns negative in get, so the < 1 test catches it as well.
    if (seq == j.end() || !seq->is_number_integer() || seq->get<std::int64_t>() < 1) {
        out.error = "\"seq\" is missing or not a positive whole number";
        return out;
    }
    // Set before the remaining checks, so a line refused further down still carries its number.
    out.seq = out.line.seq = seq->get<std::int64_t>();

    auto schema = j.find("schema");
    if (schema == j.end() || !schema->is_number_integer() || schema->get<std::int64_t>() != kSchemaVersion) {
        out.error = "\"schema\" is not " + std::to_string(kSchemaVersion);
        return out;
    }
    out.line.schema = kSchemaVersion;

    EventLine& e = out.line;
    // Only "event" may be empty. The chain stops at the first bad field, whose message stays in
    // out.error.
    if (!TextField(j, "time", false, e.time, out.error) || !TextField(j, "service", false, e.service, out.error) ||
        !TextField(j, "operation", false, e.operation, out.error) ||
        !TextField(j, "event", true, e.event, out.error) || !TextField(j, "device_id", false, e.deviceId, out.error) ||
        !TextField(j, "session", false, e.session, out.error))
        return out;
    if (!IsUtcTime(e.time)) {
        out.error = "\"time\" is not a UTC time";
        return out;
    }
    if (!IsUuid(e.deviceId)) {
        out.error = "\"device_id\" is not a UUID";
        return out;
    }
    if (!IsUuid(e.session)) {
        out.error = "\"session\" is not a UUID";
        return out;
    }
    auto props = j.find("properties");
    if (props == j.end() || !props->is_object()) {
        out.error = "\"properties\" is missing or not an object";
        return out;
    }
    if (const char* why = CheckValue(*props)) {
        out.error = why;
        return out;
    }
    // Must come after CheckValue: dump calls itself for each level, and the depth limit keeps that
    // bounded. The result is compact text, which Database.cpp parses again when it builds the row.
    e.properties = props->dump(-1, ' ', false, json::error_handler_t::replace);
    out.ok = true;
    return out;
}

} // namespace collector
