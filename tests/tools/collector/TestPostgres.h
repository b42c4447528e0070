/*
 * Gives collector tests a PostgreSQL shared by the whole process, a fixture that rebuilds the
 * tables before each test, and an in-process collector running on a thread of its own. The fixture
 * and the collector use the same connection string by default, so a test can post a batch over
 * HTTP and then count the stored rows through `db`.
 */
#pragma once
// One private PostgreSQL for the whole test binary (starting one takes a second or two), a clean schema
// for each test, and a collector server on a free loopback port.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/net/WebRequestManager.h"
#include "tools/collector/CollectorServer.h"
#include "tools/collector/Database.h"
#include "tools/collector/PrivatePostgres.h"

namespace collector_test {

// The static is built on the first call and lives until the process ends; being in an inline
// function, it is one object for all test sources. It stays null when no server binaries are
// found. The process id in the folder name keeps two test binaries running at once apart.
inline collector::PrivatePostgres* SharedServer() {
    static std::unique_ptr<collector::PrivatePostgres> server = [] {
        if (collector::PrivatePostgres::BinDir().empty()) return std::unique_ptr<collector::PrivatePostgres>();
        return std::make_unique<collector::PrivatePostgres>(std::filesystem::temp_directory_path() /
                                                            ("tt-collector-pg-" + std::to_string(::getpid())));
    }();
    return server.get();
}

// Skips the test, with the reason, when no server can be had.
#define TT_NEED_POSTGRES()                                                                                  \
    do {                                                                                                    \
        if (!collector_test::SharedServer())                                                                \
            GTEST_SKIP() << "the PostgreSQL server binaries are not installed (scripts/setup installs postgresql)"; \
        ASSERT_TRUE(collector_test::SharedServer()->Running()) << collector_test::SharedServer()->Error();  \
    } while (0)

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both outcomes of the macro return from SetUp, leaving `db` null; GoogleTest then does
        // not run the test body.
        TT_NEED_POSTGRES();
        std::string error;
        db = collector::Database::Connect(SharedServer()->Conninfo(), error);
        ASSERT_TRUE(db) << error;
        // schema_migrations must go along with the other two: if its rows stayed, Migrate would
        // take the files as applied and not create the tables again.
        ASSERT_TRUE(db->Exec("DROP TABLE IF EXISTS events, batches, schema_migrations", error)) << error;
        ASSERT_TRUE(db->Migrate(TT_COLLECTOR_MIGRATIONS, error)) << error;
    }
    // Expects a query whose first value is a number, such as a count(*). A failed query gives -1,
    // so the caller's comparison fails as well.
    long Count(const std::string& sql) {
        auto r = db->Query(sql);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok ? std::stol(*r.rows.at(0).at(0)) : -1;
    }
    std::unique_ptr<collector::Database> db;
};

// The collector on 127.0.0.1 against the shared database.
class RunningCollector {
public:
    // An empty `conninfo` means the shared database, so SharedServer() must not be null here: use
    // TT_NEED_POSTGRES first. Another string lets a test point the collector elsewhere.
    explicit RunningCollector(collector::IngestLimits limits = {}, std::string conninfo = "") {
        collector::ServerSettings s;
        s.token = kToken;
        s.conninfo = conninfo.empty() ? SharedServer()->Conninfo() : conninfo;
        s.limits = limits;
        m_server = std::make_unique<collector::CollectorServer>(s, [this](const std::string& line) {
            // The server logs from its worker threads while the test reads through Log().
            std::lock_guard lock(m_mutex);
            m_log += line + "\n";
        });
        std::string error;
        if (!m_server->Bind(error)) return;
        // Bind came first, so Port() and Url() hold the real port once the constructor returns.
        // After a failed Bind there is no thread, hence the joinable() check in the destructor.
        m_thread = std::thread([this] { m_server->Run(); });
    }
    ~RunningCollector() {
        // The server waits for its open connections: the forwarder's kept-alive ones go first.
        engine::WebRequestManager::Instance().CloseIdleConnections();
        // Stop makes Run return, and the join must follow before the members go, since the thread
        // uses m_server and its log callback uses m_mutex and m_log.
        m_server->Stop();
        if (m_thread.joinable()) m_thread.join();
    }
    int Port() const { return m_server->Port(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port()) + "/ingest"; }

    std::string Log() {
        std::lock_guard lock(m_mutex);
        return m_log;
    }

    static constexpr const char* kToken = "t-9f2c1e7a";

private:
    std::unique_ptr<collector::CollectorServer> m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_log;
};

} // namespace collector_test
