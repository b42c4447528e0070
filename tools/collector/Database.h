#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/collector/EventLine.h"

typedef struct pg_conn PGconn;

namespace collector {

// One libpq connection. Every statement with a value in it goes through parameters; the only SQL text
// run as it stands is the collector's own (its migrations and queries).
class Database {
public:
    // `conninfo` is a libpq connection string or URI (empty: libpq's PG* environment). None on failure,
    // with the server's reason in `error` (which never repeats the connection string: it may hold a password).
    static std::unique_ptr<Database> Connect(const std::string& conninfo, std::string& error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool Healthy() const;

    // Applies, in order and each in its own transaction, the files "NNN_name.sql" of `dir` that the
    // database has not had yet; the versions applied are kept in schema_migrations.
    bool Migrate(const std::filesystem::path& dir, std::string& error);

    struct StoreResult {
        bool ok = false;             // false: nothing was stored (the error says why)
        int stored = 0;
        int duplicates = 0;
        std::vector<std::size_t> refused; // indices into the lines the database would not take
        std::string error;
    };
    // Stores the lines in one transaction, each (device, session, seq) once, and counts the batch.
    StoreResult StoreBatch(const std::vector<EventLine>& lines, int lineCount, int malformed);

    struct Rows {
        bool ok = false;
        std::vector<std::vector<std::optional<std::string>>> rows;
        std::string error;
    };
    Rows Query(const std::string& sql, const std::vector<std::string>& params = {});
    bool Exec(const std::string& sql, std::string& error);

private:
    explicit Database(PGconn* conn) : m_conn(conn) {}
    PGconn* m_conn;
    bool m_prepared = false;
};

} // namespace collector
