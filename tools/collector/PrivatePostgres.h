#pragma once
#include <filesystem>
#include <string>

namespace collector {

// A PostgreSQL server of its own in a folder, listening on a Unix socket in that folder and on no TCP
// address; for the tests and the benchmark. Stopped and removed when destroyed. As root it runs as the
// "postgres" user, since the server refuses to run as root.
class PrivatePostgres {
public:
    struct Options {
        bool durable = false; // false: no fsync, for tests that throw the data away
    };
    // The folder holding initdb and pg_ctl; empty when the server is not installed.
    static std::filesystem::path BinDir();

    PrivatePostgres(std::filesystem::path folder, Options options);
    explicit PrivatePostgres(std::filesystem::path folder) : PrivatePostgres(std::move(folder), Options{}) {}
    ~PrivatePostgres();
    PrivatePostgres(const PrivatePostgres&) = delete;
    PrivatePostgres& operator=(const PrivatePostgres&) = delete;

    bool Running() const { return m_running; }
    const std::string& Error() const { return m_error; }
    std::string Conninfo() const;

private:
    std::filesystem::path m_folder, m_bin;
    bool m_running = false;
    std::string m_error;
};

} // namespace collector
