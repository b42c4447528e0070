#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace collector {

// One line of the game's event log, checked against the record the game writes: schema version, sequence
// number, UTC time, service, operation, event name (empty for user properties), properties, device id and
// session. Fields the collector does not know are ignored, so a newer game can add some.
struct EventLine {
    int schema = 0;
    std::int64_t seq = 0;
    std::string time;       // "2026-12-25T01:02:03.456Z"
    std::string service;
    std::string operation;
    std::string event;
    std::string properties; // the properties object as compact JSON
    std::string deviceId;   // UUID text, lower case
    std::string session;    // UUID text, lower case
};

struct ParsedLine {
    bool ok = false;
    EventLine line;
    // When the line could be read as far as its sequence number, even if it is refused for something else.
    std::int64_t seq = 0;
    std::string error; // why it was refused; never quotes the line
};

constexpr int kSchemaVersion = 1;
constexpr std::size_t kMaxLineBytes = 64 * 1024;
constexpr std::size_t kMaxNameBytes = 128;
constexpr int kMaxDepth = 32;

// Never throws: a line that is not a valid record comes back with ok false and the reason.
ParsedLine ParseEventLine(std::string_view text, std::size_t maxBytes = kMaxLineBytes);

// True for "YYYY-MM-DDTHH:MM:SS[.fff]Z" naming a real instant (leap days checked, no second 60).
bool IsUtcTime(std::string_view text);
bool IsUuid(std::string_view text);

} // namespace collector
