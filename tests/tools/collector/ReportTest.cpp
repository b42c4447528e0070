// The report's queries on a small data set whose figures are worked out by hand.
#include "tools/collector/Report.h"

#include <nlohmann/json.hpp>

#include "tests/tools/collector/TestPostgres.h"

using collector::EventLine;
using collector::ReportData;
using collector_test::DatabaseTest;

namespace {

constexpr const char* A = "aaaaaaaa-0000-4000-8000-000000000001";
constexpr const char* B = "bbbbbbbb-0000-4000-8000-000000000002";
constexpr const char* C = "cccccccc-0000-4000-8000-000000000003";
constexpr const char* D = "dddddddd-0000-4000-8000-000000000004";

// Works for n from 0 to 9 only: the last group has eleven zeros and needs exactly one more digit
// to be a valid UUID.
std::string Session(int n) { return "5e551011-0000-4000-8000-00000000000" + std::to_string(n); }

class ReportTest : public DatabaseTest {
protected:
    // Builds the parsed line directly, without the line parser, and queues it until Store(). Every
    // event falls at noon UTC, well away from a change of day, and the running seq keeps the lines
    // from counting as duplicates.
    void Add(const char* device, int session, const char* day, const std::string& event, nlohmann::json props,
             const std::string& service = "product") {
        EventLine e;
        e.schema = 1;
        e.seq = ++m_seq;
        e.time = std::string(day) + "T12:00:00.000Z";
        e.service = service;
        e.operation = "track";
        e.event = event;
        e.properties = props.dump();
        e.deviceId = device;
        e.session = Session(session);
        m_lines.push_back(e);
    }
    // Sends all queued lines as one batch, so it belongs after the last Add and before the report
    // is gathered. A failed ASSERT leaves only this helper, and the test body goes on.
    void Store() {
        auto r = db->StoreBatch(m_lines, static_cast<int>(m_lines.size()), 0);
        ASSERT_TRUE(r.ok) << r.error;
    }
    static nlohmann::json Play(int song) { return {{"song_id", song}, {"song_name", "Song " + std::to_string(song)}}; }
    // process is the share of the song reached and durationMs its length, so a run ended at
    // process * durationMs / 1000 seconds. The song's name is not included; the report has to take
    // it from game_play.
    static nlohmann::json Finish(int song, double process, double durationMs) {
        return {{"song_id", song}, {"process", process}, {"game_duration", durationMs}, {"star", 1}};
    }
    std::vector<EventLine> m_lines;
    int m_seq = 0;
};

TEST_F(ReportTest, FiguresOfASmallDataSet) {
    // A plays two days, B one, C starts on the second day, D on the last.
    Add(A, 1, "2026-12-01", "allow_result", {{"is_allow", true}});
    Add(A, 1, "2026-12-01", "game_play", Play(1001));
    // A process of 1 or a little more is a finished run, and a smaller one is a failed run.
    Add(A, 1, "2026-12-01", "game_finish", Finish(1001, 1.0017, 60000));
    Add(A, 1, "2026-12-01", "game_play", Play(1001));
    Add(A, 1, "2026-12-01", "click_revive_success", {{"song_id", 1001}});
    Add(A, 1, "2026-12-01", "game_finish", Finish(1001, 0.25, 60000)); // 15 s in: the 15-20 s bin
    Add(A, 2, "2026-12-02", "game_play", Play(1002));
    // 0.5 * 40000 ms is exactly 20 s, the edge between two bins. It is expected in bin 4, so a bin
    // includes its lower edge.
    Add(A, 2, "2026-12-02", "game_finish", Finish(1002, 0.5, 40000)); // 20 s in
    Add(B, 3, "2026-12-01", "allow_result", {{"is_allow", true}});
    Add(B, 3, "2026-12-01", "game_play", Play(1001));
    Add(B, 3, "2026-12-01", "game_finish", Finish(1001, 0.26, 60000)); // 15.6 s in
    Add(C, 4, "2026-12-02", "allow_result", {{"is_allow", false}});
    Add(C, 4, "2026-12-02", "game_play", Play(1002));
    // Counts towards the total of events but not as a start: song 1002 is expected to have 2
    // starts and not 3.
    Add(C, 4, "2026-12-02", "game_play", {{"song_id", 1002}}, "attribution"); // another service's copy
    Add(C, 4, "2026-12-02", "click_revive_success", {{"song_id", 1002}});
    Add(C, 4, "2026-12-02", "click_revive_success", {{"song_id", 1002}});
    Add(C, 4, "2026-12-02", "game_finish", Finish(1002, 1.01, 40000));
    // A process that is not a number must not make the query fail. The row adds to the event total
    // but is neither a finish nor a failure.
    Add(C, 4, "2026-12-02", "game_finish", {{"song_id", 1002}, {"process", "broken"}}); // counted nowhere
    Add(D, 5, "2026-12-03", "device_active", nlohmann::json::object());
    Store();

    ReportData r;
    std::string error;
    ASSERT_TRUE(collector::GatherReport(*db, r, error)) << error;
    // All 19 lines added above, including the attribution copy and the broken finish.
    EXPECT_EQ(r.events, 19);
    EXPECT_EQ(r.players, 4);
    EXPECT_EQ(r.sessions, 5);

    struct Day { const char* day; long players, sessions; };
    // A and B play on the first day, A and C on the second, D on the third. A uses a new session
    // on the second day, so the sessions add up to 5.
    const std::vector<Day> days = {{"2026-12-01", 2, 2}, {"2026-12-02", 2, 2}, {"2026-12-03", 1, 1}};
    ASSERT_EQ(r.days.size(), days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        EXPECT_EQ(r.days[i].day, days[i].day);
        EXPECT_EQ(r.days[i].players, days[i].players) << days[i].day;
        EXPECT_EQ(r.days[i].sessions, days[i].sessions) << days[i].day;
    }

    struct Song { const char* id; const char* name; long started, finished, failed, revives; };
    // Song 1001 is started twice by A and once by B; one run finishes, and those at 0.25 and 0.26
    // fail. Song 1002 is started by A, who fails at 0.5, and by C, who finishes after two revives.
    const std::vector<Song> songs = {{"1001", "Song 1001", 3, 1, 2, 1}, {"1002", "Song 1002", 2, 1, 1, 2}};
    ASSERT_EQ(r.songs.size(), songs.size());
    for (std::size_t i = 0; i < songs.size(); ++i) {
        SCOPED_TRACE(songs[i].id);
        EXPECT_EQ(r.songs[i].songId, songs[i].id);
        EXPECT_EQ(r.songs[i].name, songs[i].name);
        EXPECT_EQ(r.songs[i].started, songs[i].started);
        EXPECT_EQ(r.songs[i].finished, songs[i].finished);
        EXPECT_EQ(r.songs[i].failed, songs[i].failed);
        EXPECT_EQ(r.songs[i].revives, songs[i].revives);
    }

    ASSERT_EQ(r.failBins.size(), 2u);
    EXPECT_EQ(r.failBins[0].songId, "1001");
    // Bins are 5 seconds wide and numbered from 0: 15 / 5 = 3, and 15.6 / 5 = 3.12 also falls in
    // bin 3, so the runs of A and B share it.
    EXPECT_EQ(r.failBins[0].bin, 3);
    EXPECT_EQ(r.failBins[0].runs, 2);
    EXPECT_EQ(r.failBins[1].songId, "1002");
    EXPECT_EQ(r.failBins[1].bin, 4);
    EXPECT_EQ(r.failBins[1].runs, 1);

    // A and B allowed and C declined. D never answered and is in neither count.
    EXPECT_EQ(r.consentAllowed, 2);
    EXPECT_EQ(r.consentDenied, 1);

    // Players are grouped by the first day they were seen: A and B, then C, then D. A's visit on
    // the second day makes A a returning player of the first group and not a new one of the
    // second.
    ASSERT_EQ(r.retention.size(), 3u);
    EXPECT_EQ(r.retention[0].day, "2026-12-01");
    EXPECT_EQ(r.retention[0].players, 2);
    EXPECT_EQ(r.retention[0].returned, 1);
    EXPECT_EQ(r.retention[1].players, 1);
    // A known zero: the data reaches the third day and C is not in it. That differs from the last
    // group, whose value is left unset.
    EXPECT_EQ(r.retention[1].returned, 0);
    EXPECT_EQ(r.retention[2].players, 1);
    EXPECT_FALSE(r.retention[2].returned); // its next day has not come yet
}

TEST_F(ReportTest, AnEmptyDatabaseGivesAnEmptyReport) {
    ReportData r;
    std::string error;
    // Having no rows is not an error: the queries must succeed, with zero totals and empty lists.
    ASSERT_TRUE(collector::GatherReport(*db, r, error)) << error;
    EXPECT_EQ(r.events, 0);
    EXPECT_TRUE(r.days.empty() && r.songs.empty() && r.failBins.empty() && r.retention.empty());
}

} // namespace
