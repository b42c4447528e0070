/*
 * Runs the event forwarder against a real HTTP server on loopback and checks which log lines
 * arrive, in what order and how often. Tests append numbered JSON lines to a small rotating log;
 * the forwarder posts them in batches and records the last accepted seq in a cursor file, from
 * which a later forwarder carries on. Time is simulated by the number passed to Poll, so backoff
 * waits cost little real time. The server answers on threads of its own, hence the mutex and the
 * atomics in the collector.
 */
#include "game/analytics/EventForwarder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/net/WebRequestManager.h"
#include "game/analytics/EventLog.h"

namespace fs = std::filesystem;
using TernGames::EventForwarder;
using TernGames::JsonLinesLog;

namespace {

// A collector on loopback that keeps every batch it is given and answers with `status`.
class Collector {
public:
    // Port 0 takes any free port; a given one lets a new collector appear at the address of an
    // earlier one. If binding fails no thread starts and Port() is not positive. Otherwise it
    // returns only once the server is running, so no request can come too early.
    explicit Collector(int port = 0) {
        m_server.set_keep_alive_timeout(2);
        m_server.Post("/ingest", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            auth.push_back(req.get_header_value("Authorization"));
            contentTypes.push_back(req.get_header_value("Content-Type"));
            const int s = status.load();
            // Keeps only batches answered with a 2xx status, so Seqs() lists what was accepted
            // while requests counts every attempt.
            if (s / 100 == 2) bodies.push_back(req.body);
            ++requests;
            res.status = s;
            if (!answers.empty()) {
                res.set_content(answers.front(), "application/json");
                answers.erase(answers.begin());
            }
        });
        m_port = port ? (m_server.bind_to_port("127.0.0.1", port) ? port : -1) : m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0) return;
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread is joined before the server it uses is destroyed. Idle client connections are
    // closed last, so that a later collector on the same port is not addressed over an old
    // connection.
    ~Collector() {
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
        engine::WebRequestManager::Instance().CloseIdleConnections();
    }
    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/ingest"; }
    // The seq of every accepted line, in the order received.
    std::vector<std::int64_t> Seqs() {
        std::lock_guard lock(m_mutex);
        std::vector<std::int64_t> out;
        for (const auto& body : bodies) {
            std::size_t pos = 0, end;
            // Counts only lines that end in a newline; an unfinished last piece would be missing
            // from the result.
            while ((end = body.find('\n', pos)) != std::string::npos) {
                out.push_back(nlohmann::json::parse(body.substr(pos, end - pos))["seq"].get<std::int64_t>());
                pos = end + 1;
            }
        }
        return out;
    }

    std::atomic<int> status{200};
    std::atomic<int> requests{0};
    std::vector<std::string> bodies, auth, contentTypes;
    std::vector<std::string> answers; // bodies of the next answers, in order (set before the first request)

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    int m_port = 0;
};

class EventForwarderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test runs that go on at the same time out of each
        // other's folders.
        m_dir = fs::temp_directory_path() / ("tt_forward_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_log = std::make_unique<JsonLinesLog>(m_dir / "events.jsonl", 200, 3);
    }
    void TearDown() override {
        m_log.reset();
        fs::remove_all(m_dir);
    }
    // m_seq runs on between calls: Write(10) and then Write(3) give 1 to 13 without a gap, which
    // is what the tests compare with Range.
    void Write(int count) {
        for (int i = 0; i < count; ++i) m_log->Write({{"seq", ++m_seq}, {"event", "level_start"}});
    }
    EventForwarder::Settings Settings(const std::string& url) {
        EventForwarder::Settings s;
        s.url = url;
        s.token = "s3cret-token";
        s.batchLines = 4;
        s.idleSeconds = 0;
        s.firstBackoff = 2;
        s.maxBackoff = 8;
        return s;
    }
    // Frames, each a tenth of a simulated second, until the forwarder has nothing in flight and `done` holds.
    void Run(EventForwarder& f, const std::function<bool()>& done, int frames = 400) {
        // One frame lets the forwarder start a request, waits briefly for the network, then
        // delivers the answer. `done` is asked only with nothing in flight, so it sees a settled
        // state. Running out of frames is not reported here; the caller's own expectations must
        // catch it.
        for (int i = 0; i < frames; ++i) {
            f.Poll(m_now);
            engine::WebRequestManager::Instance().Wait(10);
            engine::WebRequestManager::Instance().Poll();
            m_now += 0.1;
            if (!f.InFlight() && done()) return;
        }
    }
    static std::vector<std::int64_t> Range(int from, int to) {
        std::vector<std::int64_t> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    }

    fs::path m_dir;
    std::unique_ptr<JsonLinesLog> m_log;
    std::int64_t m_seq = 0;
    double m_now = 0;
};

const auto kAllowed = [] { return true; };

TEST_F(EventForwarderTest, SendsTheLinesAsWrittenAcrossRotationWithTheBearerToken) {
    Collector c;
    engine::LogCapture capture;
    // A line is about 32 bytes with its newline, so ten make some 320, more than one file holds.
    Write(10); // 200 bytes a file: the log has rotated
    ASSERT_GT(JsonLinesLog::Files(m_dir / "events.jsonl", 3).size(), 1u);
    EventForwarder f(m_dir / "events.jsonl", Settings(c.Url()), kAllowed);
    Run(f, [&] { return f.SentSeq() == 10; });
    Write(3);
    Run(f, [&] { return f.SentSeq() == 13; });

    EXPECT_EQ(c.Seqs(), Range(1, 13));
    ASSERT_FALSE(c.auth.empty());
    for (auto& a : c.auth) EXPECT_EQ(a, "Bearer s3cret-token");
    for (auto& t : c.contentTypes) EXPECT_EQ(t, "application/x-ndjson");
    // The bodies are the file's own lines.
    EXPECT_EQ(c.bodies.front().substr(0, c.bodies.front().find('\n')),
              nlohmann::json({{"seq", 1}, {"event", "level_start"}}).dump());
    EXPECT_FALSE(capture.Contains("s3cret-token"));
    // The cursor file must agree with SentSeq(), since it is all that a forwarder started later
    // has to go on.
    auto cursor = engine::ReadFile(f.CursorFile());
    ASSERT_TRUE(cursor);
    EXPECT_EQ(nlohmann::json::parse(*cursor)["seq"], 13);
}

TEST_F(EventForwarderTest, RefusedBatchesBackOffAndAreSentLater) {
    for (int status : {400, 503}) {
        SCOPED_TRACE(status);
        Collector c;
        // Without the cursor the second pass starts again from the first line. The three lines are
        // written only once, so both passes expect 1 to 3.
        fs::remove(m_dir / "events.jsonl.cursor");
        engine::LogCapture capture;
        if (m_seq == 0) Write(3);
        EventForwarder f(m_dir / "events.jsonl", Settings(c.Url()), kAllowed);
        c.status = status;
        // Three refusals bring the wait to 2, 4 and 8, and the fourth leaves it at 8. The waits
        // between them add up to 14 simulated seconds, or 140 frames, well within the limit.
        Run(f, [&] { return c.requests >= 4; }, 2000);
        EXPECT_EQ(f.SentSeq(), 0);
        EXPECT_EQ(f.Backoff(), 8); // 2, 4, 8, capped at 8
        // Backed off: a second of frames sends nothing more.
        const int before = c.requests;
        // Ten steps of 0.1 make one second, less than the wait of 8.
        for (int i = 0; i < 10; ++i) f.Poll(m_now += 0.1);
        EXPECT_EQ(c.requests, before);
        EXPECT_TRUE(capture.Contains("the collector did not take the events"));
        EXPECT_FALSE(capture.Contains("s3cret-token"));

        c.status = 200;
        Run(f, [&] { return f.SentSeq() == 3; }, 2000);
        EXPECT_EQ(c.Seqs(), Range(1, 3));
        EXPECT_EQ(f.Backoff(), 0);
    }
}

TEST_F(EventForwarderTest, ServerDownThenCaughtUpAcrossARestartWithNothingLostOrRepeated) {
    int port;
    std::vector<std::int64_t> seen;
    {
        Collector c;
        port = c.Port();
        Write(5);
        EventForwarder f(m_dir / "events.jsonl", Settings(c.Url()), kAllowed);
        Run(f, [&] { return f.SentSeq() == 5; });
        // Taken while the first collector still exists, because its record goes with it. The
        // second collector's lines are added at the end, and together they must be 1 to 13 with no
        // repeat.
        seen = c.Seqs();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/ingest";
    {
        // The collector is gone; lines written meanwhile wait, and so does the forwarder after a restart.
        Write(6);
        EventForwarder f(m_dir / "events.jsonl", Settings(url), kAllowed);
        // A backoff of 4 means two failed attempts. Neither may move the cursor, which stays at 5.
        Run(f, [&] { return f.Backoff() >= 4; });
        EXPECT_EQ(f.SentSeq(), 5);
    }
    Write(2);
    Collector c(port);
    ASSERT_EQ(c.Port(), port);
    EventForwarder f(m_dir / "events.jsonl", Settings(url), kAllowed);
    EXPECT_EQ(f.SentSeq(), 5);
    Run(f, [&] { return f.SentSeq() == 13; }, 2000);
    for (auto s : c.Seqs()) seen.push_back(s);
    EXPECT_EQ(seen, Range(1, 13));
}

TEST_F(EventForwarderTest, TheCursorStopsBeforeTheLineTheCollectorAsksFor) {
    Collector c;
    // Took the first two lines; then asked for the whole batch again; then took everything.
    c.answers = {R"({"stored":2,"resend_from_line":3})", R"({"resend_from_line":1})", R"({"stored":2})"};
    Write(4);
    EventForwarder f(m_dir / "events.jsonl", Settings(c.Url()), kAllowed);
    Run(f, [&] { return c.requests >= 1; });
    EXPECT_EQ(f.SentSeq(), 2);
    Run(f, [&] { return c.requests >= 2; });
    EXPECT_EQ(f.SentSeq(), 2);
    EXPECT_GT(f.Backoff(), 0);
    Run(f, [&] { return f.SentSeq() == 4; });
    EXPECT_EQ(c.Seqs(), (std::vector<std::int64_t>{1, 2, 3, 4, 3, 4, 3, 4}));
}

TEST_F(EventForwarderTest, WhatIsLeftGoesOutOnTheWayOut) {
    Collector c;
    Write(3);
    {
        // Poll is never called, so the lines can only go out when the forwarder is destroyed at
        // the end of this scope.
        EventForwarder f(m_dir / "events.jsonl", Settings(c.Url()), kAllowed);
    }
    EXPECT_EQ(c.Seqs(), Range(1, 3));
    // After a failure leaving does not wait for the collector.
    Write(2);
    c.status = 503;
    EventForwarder f(m_dir / "events.jsonl", Settings(c.Url()), kAllowed);
    Run(f, [&] { return f.Backoff() > 0; });
    const int before = c.requests;
    // The forwarder is backing off after the 503, so Flush makes no new attempt, even with 5
    // seconds allowed.
    f.Flush(5);
    EXPECT_EQ(c.requests, before);
}

TEST_F(EventForwarderTest, SendsNothingWithoutConsent) {
    Collector c;
    Write(5);
    bool allowed = false;
    EventForwarder f(m_dir / "events.jsonl", Settings(c.Url()), [&] { return allowed; });
    // The condition is never true, so all 50 frames run.
    Run(f, [] { return false; }, 50);
    EXPECT_EQ(c.requests, 0);
    EXPECT_FALSE(fs::exists(f.CursorFile()));
    // Consent is asked for again while running and not just at the start: the same forwarder now
    // sends everything that had waited.
    allowed = true;
    Run(f, [&] { return f.SentSeq() == 5; });
    EXPECT_EQ(c.Seqs(), Range(1, 5));
}

TEST_F(EventForwarderTest, OffUnlessTheAddressIsSetAndOnlyForWebAddresses) {
    ::unsetenv(EventForwarder::kUrlVariable);
    EXPECT_FALSE(EventForwarder::FromEnvironment());
    ::setenv(EventForwarder::kUrlVariable, "https://collector.example/ingest", 1);
    ::setenv(EventForwarder::kTokenVariable, "t0k", 1);
    auto s = EventForwarder::FromEnvironment();
    ::unsetenv(EventForwarder::kUrlVariable);
    ::unsetenv(EventForwarder::kTokenVariable);
    // Both variables are already cleared here, so a failed assertion leaves no address behind for
    // later tests.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->url, "https://collector.example/ingest");
    EXPECT_EQ(s->token, "t0k");

    Write(2);
    engine::LogCapture capture;
    EventForwarder f(m_dir / "events.jsonl", Settings("file:///etc/passwd"), kAllowed);
    // Two lines are waiting and consent is given, so only the address can be what stops a request.
    f.Poll(0);
    EXPECT_FALSE(f.InFlight());
    EXPECT_TRUE(capture.Contains("must be http or https"));
}

} // namespace
