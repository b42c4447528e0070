#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/collector/Database.h"

namespace collector {

// The figures of the studio's report, all in UTC days.
struct ReportData {
    struct Day {
        std::string day; // "2026-12-25"
        long players = 0, sessions = 0;
    };
    struct Song {
        std::string songId, name;
        long started = 0, finished = 0, failed = 0, revives = 0;
    };
    struct FailBin {
        std::string songId;
        int bin = 0; // [bin * kFailBinSeconds, (bin + 1) * kFailBinSeconds) seconds into the song
        long runs = 0;
    };
    struct Cohort {
        std::string day;
        long players = 0;
        std::optional<long> returned; // none while the next day has not been seen yet
    };
    static constexpr int kFailBinSeconds = 5;

    long events = 0, players = 0, sessions = 0;
    std::vector<Day> days;
    std::vector<Song> songs;
    std::vector<FailBin> failBins;
    long consentAllowed = 0, consentDenied = 0;
    std::vector<Cohort> retention;
};

// Runs the report's queries; false with the database's reason when one fails.
bool GatherReport(Database& db, ReportData& out, std::string& error);

// One self-contained HTML page: the figures as JSON and the charting library's code inlined, so it opens
// offline. Texts from the data reach the page only as JSON and are shown as text, never as markup.
std::string ReportHtml(const ReportData& data, const std::string& chartLibrary, const std::string& generatedAt);

} // namespace collector
