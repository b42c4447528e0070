/*
 * Prints stored analytics records, one line each, either exactly as stored or laid out for
 * reading. RunEvents checks the time filter before it looks for any log, so a bad filter gives
 * status 2 even when nothing has been recorded. Each log file is then read whole and cut at its
 * newlines. A line has to parse as an object, then pass the name filter, then the time filter,
 * before it is printed. Records go to out and complaints to err, so the two can be redirected
 * apart.
 */
#include "app/EventsCommand.h"

#include <nlohmann/json.hpp>

#include "engine/files/Files.h"
#include "engine/files/Paths.h"
#include "game/analytics/EventLog.h"

namespace {

// A missing key and a value that is not a string both come back as an empty string, so callers
// need no separate check.
std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Time T, seq 7, service a, operation b and event e give "T  #7  a/b  e". A seq that is missing or
// not an integer shows as "?".
std::string Line(const nlohmann::json& r) {
    std::string seq = r.contains("seq") && r["seq"].is_number_integer() ? std::to_string(r["seq"].get<long long>()) : "?";
    std::string event = Text(r, "event");
    std::string line = Text(r, "time") + "  #" + seq + "  " + Text(r, "service") + "/" + Text(r, "operation");
    if (!event.empty()) line += "  " + event;
    auto props = r.find("properties");
    if (props != r.end() && props->is_object() && !props->empty())
        line += "  " + props->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return line;
}

} // namespace

int RunEvents(const EventsOptions& o, std::FILE* out, std::FILE* err) {
    std::optional<long long> since;
    if (!o.since.empty()) {
        since = TernGames::EventStamp::ParseUtc(o.since);
        if (!since) {
            std::fprintf(err,
                         "tempotrail events: --since wants a UTC time such as 2026-12-25, 2026-12-25T08:30:00Z or "
                         "2026-12-25T08:30:00.000Z (got \"%s\")\n",
                         o.since.c_str());
            return 2;
        }
    }
    const std::filesystem::path folder = o.dataDir.empty() ? engine::Paths::DataFolder() : std::filesystem::path(o.dataDir);
    const auto file = folder / "analytics" / "events.jsonl";
    const auto files = TernGames::JsonLinesLog::Files(file);
    if (files.empty()) {
        std::fprintf(err, "tempotrail events: no events recorded in %s\n", file.string().c_str());
        return 1;
    }
    int unreadable = 0;
    for (auto& f : files) {
        auto text = engine::ReadFile(f);
        if (!text) continue;
        size_t start = 0;
        while (start < text->size()) {
            size_t end = text->find('\n', start);
            // A last line without its newline is one still being written (or cut short): left out.
            if (end == std::string::npos) break;
            const std::string raw = text->substr(start, end - start);
            start = end + 1;
            if (raw.empty()) continue;
            // With exceptions off, bad text parses to a discarded value, which is not an object.
            // Valid JSON of another kind, such as a bare 42, is counted as unreadable too.
            auto r = nlohmann::json::parse(raw, nullptr, false);
            if (!r.is_object()) {
                ++unreadable;
                continue;
            }
            if (!o.name.empty() && Text(r, "event") != o.name) continue;
            if (since) {
                auto t = TernGames::EventStamp::ParseUtc(Text(r, "time"));
                // The bound is inclusive. With a time filter set, a record whose own time does not
                // parse is left out.
                if (!t || *t < *since) continue;
            }
            std::fprintf(out, "%s\n", o.json ? raw.c_str() : Line(r).c_str());
        }
    }
    if (unreadable > 0) std::fprintf(err, "tempotrail events: %d line(s) that are not JSON were skipped\n", unreadable);
    return 0;
}
