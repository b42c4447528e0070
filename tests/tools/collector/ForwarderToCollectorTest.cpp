// The game's forwarder against the real collector and database: its cursor moves only past what the
// collector settled.
#include <set>

#include <nlohmann/json.hpp>

#include "engine/net/WebRequestManager.h"
#include "game/analytics/EventForwarder.h"
#include "game/analytics/EventLog.h"
#include "tests/tools/collector/TestPostgres.h"

namespace fs = std::filesystem;
using collector_test::DatabaseTest;
using collector_test::RunningCollector;
using TernGames::EventForwarder;

namespace {

class ForwarderToCollectorTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // An ASSERT or skip in the base SetUp leaves only that function, so it must be checked
        // here. TearDown still runs afterwards, with m_log null.
        if (IsSkipped() || HasFatalFailure()) return;
        m_dir = fs::temp_directory_path() / ("tt_forward_collect_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        m_log = std::make_unique<TernGames::JsonLinesLog>(m_dir / "events.jsonl");
    }
    void TearDown() override {
        // The log is closed before its folder is removed. The test's collector, a local of the
        // test body, has already stopped, so connections kept open to it are dropped and not left
        // for the next test.
        m_log.reset();
        engine::WebRequestManager::Instance().CloseIdleConnections();
        fs::remove_all(m_dir);
    }
    // Records as the game stamps them.
    void Write(int count, const std::string& time = "2026-12-25T08:30:00.000Z") {
        // m_seq runs on across calls, so Write(2), Write(1), Write(2) gives records 1 to 5 without
        // a gap.
        for (int i = 0; i < count; ++i)
            m_log->Write({{"schema", 1}, {"seq", ++m_seq}, {"time", time}, {"service", "product"},
                          {"operation", "track"}, {"event", "game_play"}, {"properties", {{"song_id", 1001}}},
                          {"device_id", "7685e561-785d-4c2f-8171-c012516d8935"},
                          {"session", "97b0adab-2484-4e70-886d-b1c33c469c3a"}});
    }
    // The waits are short so that a test sees retries within a few frames: backoff starts at 1 and
    // is capped at 2, which is 10 to 20 steps of m_now.
    std::unique_ptr<EventForwarder> Forwarder(const std::string& url) {
        EventForwarder::Settings s;
        s.url = url;
        s.token = RunningCollector::kToken;
        s.idleSeconds = 0;
        s.firstBackoff = 1;
        s.maxBackoff = 2;
        return std::make_unique<EventForwarder>(m_dir / "events.jsonl", s, [] { return true; });
    }
    // Frames of a tenth of a second until nothing is in flight and `done` holds; the cursors seen on the way.
    std::set<std::int64_t> Run(EventForwarder& f, const std::function<bool()>& done, int frames = 300) {
        std::set<std::int64_t> seen;
        for (int i = 0; i < frames; ++i) {
            // The order matters: the forwarder may start a request, the manager then waits for and
            // delivers the answer, and only then is the cursor read. m_now is a simulated clock,
            // so backoff passes without real waiting. Running out of frames is not a failure in
            // itself, so callers check the outcome afterwards.
            f.Poll(m_now);
            engine::WebRequestManager::Instance().Wait(10);
            engine::WebRequestManager::Instance().Poll();
            m_now += 0.1;
            seen.insert(f.SentSeq());
            // Checking InFlight as well keeps the loop from ending with a request still open, just
            // before the caller destroys the forwarder.
            if (!f.InFlight() && done()) break;
        }
        return seen;
    }

    fs::path m_dir;
    std::unique_ptr<TernGames::JsonLinesLog> m_log;
    std::int64_t m_seq = 0;
    double m_now = 0;
};

TEST_F(ForwarderToCollectorTest, TheCursorStopsWhereTheCollectorStopped) {
    collector::IngestLimits limits;
    limits.maxLines = 2;
    RunningCollector c(limits);
    Write(5);
    auto f = Forwarder(c.Url());
    auto seen = Run(*f, [&] { return f->SentSeq() == 5; });
    // The 0 is the cursor before the first answer. With two lines settled per batch, the five
    // records end at 2, 4 and 5; any other value would mean the cursor had stopped somewhere the
    // collector did not.
    EXPECT_EQ(seen, (std::set<std::int64_t>{0, 2, 4, 5}));
    EXPECT_EQ(Count("SELECT count(*) FROM events"), 5);
    EXPECT_EQ(Count("SELECT count(*) FROM batches"), 3); // each line sent once
}

TEST_F(ForwarderToCollectorTest, NothingStoredNothingSkipped) {
    Write(4);
    {
        // The database is out of reach: the collector answers 503 and the cursor stays.
        RunningCollector down({}, "host=/nonexistent-folder user=postgres");
        auto f = Forwarder(down.Url());
        // Backoff begins at 1, so waiting for 2 makes sure that more than one attempt has failed
        // before the cursor is checked.
        Run(*f, [&] { return f->Backoff() >= 2; });
        EXPECT_EQ(f->SentSeq(), 0);
        // With no cursor file written, the second forwarder, built on the same log, starts again
        // from the first record.
        EXPECT_FALSE(fs::exists(f->CursorFile()));
    }
    RunningCollector c;
    auto f = Forwarder(c.Url());
    Run(*f, [&] { return f->SentSeq() == 4; });
    EXPECT_EQ(f->SentSeq(), 4);
    EXPECT_EQ(Count("SELECT count(*) FROM events"), 4);
}

TEST_F(ForwarderToCollectorTest, ARefusedLineIsPassedAndTheRestStored) {
    RunningCollector c;
    Write(2);
    Write(1, "2026-02-30T00:00:00.000Z"); // a clock the database cannot read
    Write(2);
    auto f = Forwarder(c.Url());
    // The cursor has to pass record 3 although it was refused; if it waited there, records 4 and 5
    // would never be sent.
    Run(*f, [&] { return f->SentSeq() == 5; });
    EXPECT_EQ(f->SentSeq(), 5);
    EXPECT_EQ(Count("SELECT count(*) FROM events"), 4);
    EXPECT_EQ(Count("SELECT count(*) FROM events WHERE seq = 3"), 0);
    EXPECT_EQ(Count("SELECT sum(malformed) FROM batches"), 1);
}

} // namespace
