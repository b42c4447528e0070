// The game as a player starts it, pointed at the collector: the runs of players who allowed tracking
// arrive once each, line for line, and a player who declined sends nothing.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "tests/app/RunGameBinary.h"
#include "tests/tools/collector/TestPostgres.h"
#include "tools/collector/Report.h"

namespace fs = std::filesystem;
using collector_test::DatabaseTest;
using collector_test::RunningCollector;

namespace {

// Takes the device id from the log's first line. Parsing runs with exceptions off, so a missing,
// empty or broken file gives "" and the caller's ASSERT reports it.
std::string DeviceOf(const fs::path& log) {
    auto text = engine::ReadFile(log).value_or("");
    auto first = nlohmann::json::parse(text.substr(0, text.find('\n')), nullptr, false);
    return first.is_object() ? first.value("device_id", "") : "";
}

// Counts newlines, so a last line still lacking its newline is not counted, and a missing file
// gives 0.
long Lines(const fs::path& log) {
    auto text = engine::ReadFile(log).value_or("");
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

class EndToEndTest : public DatabaseTest {};

TEST_F(EndToEndTest, AllowedRunsArriveOnceEachAndADeclinedOneNotAtAll) {
    RunningCollector c;
    const fs::path scratch = fs::temp_directory_path() / ("tt-collector-e2e-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    const std::string env = "TEMPOTRAIL_COLLECTOR_URL=" + c.Url() + " TEMPOTRAIL_COLLECTOR_TOKEN=" + RunningCollector::kToken;
    struct Run { const char* name; const char* consent; };
    // Each run gets a data folder of its own and so acts as a separate player.
    const std::vector<Run> runs = {{"a", "allow"}, {"b", "allow"}, {"c", "deny"}};
    for (const auto& run : runs) {
        const fs::path data = scratch / run.name;
        auto r = RunGameBinary(scratch, "--headless --autoplay --songs 1 --data-dir '" + data.string() + "' --consent " +
                                            run.consent, env);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // A second start of one player's folder sends only what that start added.
    ASSERT_EQ(RunGameBinary(scratch, "--headless --autoplay --songs 1 --data-dir '" + (scratch / "a").string() +
                                         "' --consent allow", env).status, 0);

    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const fs::path log = scratch / run.name / "analytics" / "events.jsonl";
        const std::string device = DeviceOf(log);
        ASSERT_FALSE(device.empty());
        // The two counts are equal only if no (session, seq) pair is stored twice. Comparing both
        // with the log catches lost records as well as repeated ones.
        auto rows = db->Query("SELECT count(*), count(DISTINCT (session, seq)) FROM events WHERE device_id = $1", {device});
        ASSERT_TRUE(rows.ok) << rows.error;
        // A player who declined still has a log with a device id, so the zero is checked against a
        // real device. For player a the log holds the lines of both starts.
        const long expected = std::string(run.consent) == "allow" ? Lines(log) : 0;
        EXPECT_EQ(std::stol(*rows.rows[0][0]), expected);
        EXPECT_EQ(std::stol(*rows.rows[0][1]), expected);
    }
    collector::ReportData report;
    std::string error;
    ASSERT_TRUE(collector::GatherReport(*db, report, error)) << error;
    EXPECT_EQ(report.players, 2);
    // Player a started twice and b once, which makes three sessions of one song each.
    EXPECT_EQ(report.sessions, 3);
    ASSERT_EQ(report.songs.size(), 1u);
    EXPECT_EQ(report.songs[0].started, 3);
    EXPECT_EQ(report.songs[0].finished, 3);
    // Still two although a started twice: the second start adds no further answer to the count.
    EXPECT_EQ(report.consentAllowed, 2);
    EXPECT_EQ(report.consentDenied, 0); // the declined answer never left its machine
    fs::remove_all(scratch);
}

} // namespace
