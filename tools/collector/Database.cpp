/*
 * Keeps parsed event lines in PostgreSQL over a single libpq connection. The order of use is
 * Connect, Migrate to create the tables, then StoreBatch for each batch. StoreBatch sends all
 * lines in one prepared insert, falls back to line by line when the data itself is refused, and
 * records the batch's counts in the same transaction. Failed statements are reported through error
 * texts and ok flags. There is no lock here, so a Database must be used by one thread at a time.
 */
#include "tools/collector/Database.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <libpq-fe.h>
#include <nlohmann/json.hpp>

namespace collector {
namespace fs = std::filesystem;

namespace {

// libpq ends its messages with a newline, which would break up log lines. A null message becomes
// empty text.
std::string Trimmed(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Owns a PGresult.
struct Result {
    PGresult* r;
    // libpq may hand back null when memory runs out or a command cannot be sent; its functions
    // accept that, so a null result is simply not Ok().
    explicit Result(PGresult* res) : r(res) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool Ok() const {
        // Everything else is a failure, including the status for an empty query string.
        const auto s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    std::string Error() const { return Trimmed(PQresultErrorMessage(r)); }
    // The five-character SQLSTATE, or empty when the error came from libpq rather than the server,
    // as with a lost connection. StoreBatch relies on this to tell bad data from other failures.
    std::string State() const {
        const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        return s ? s : "";
    }
};

// A prepared statement belongs to its connection, so each Database prepares this name for itself.
constexpr const char* kInsert = "tt_insert_events";
// The batch arrives as one jsonb array parameter, so the statement's text never changes with its data.
constexpr const char* kInsertSql = R"SQL(
WITH rows AS (
    SELECT * FROM jsonb_to_recordset($1::jsonb) AS r(device_id uuid, session uuid, seq bigint,
        schema_version integer, time timestamptz, service text, operation text, event text, properties jsonb)
), inserted AS (
    INSERT INTO events (device_id, session, seq, schema_version, time, service, operation, event, properties)
    SELECT device_id, session, seq, schema_version, time, service, operation, event, properties FROM rows
    ON CONFLICT (device_id, session, seq) DO NOTHING
    RETURNING 1
)
SELECT count(*) FROM inserted)SQL";

// The keys must match the column names listed in kInsertSql. The properties are held as JSON text
// and are parsed again here so that they arrive as an object, not as one quoted string.
nlohmann::json Row(const EventLine& e) {
    return {{"device_id", e.deviceId}, {"session", e.session},   {"seq", e.seq},
            {"schema_version", e.schema}, {"time", e.time},     {"service", e.service},
            {"operation", e.operation}, {"event", e.event},
            {"properties", nlohmann::json::parse(e.properties, nullptr, false)}};
}

} // namespace

std::unique_ptr<Database> Database::Connect(const std::string& conninfo, std::string& error) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        error = conn ? Trimmed(PQerrorMessage(conn)) : "out of memory";
        // A connection that failed still holds memory and must be finished.
        if (conn) PQfinish(conn);
        return nullptr;
    }
    // Silences notices such as the one CREATE TABLE IF NOT EXISTS gives for a table that exists.
    // The result is not checked: a failure would only leave the notices on.
    Result quiet(PQexec(conn, "SET client_min_messages = warning"));
    return std::unique_ptr<Database>(new Database(conn));
}

Database::~Database() { PQfinish(m_conn); }

// Tells what libpq last saw, without asking the server: a dropped connection shows only after a
// statement has failed on it.
bool Database::Healthy() const { return PQstatus(m_conn) == CONNECTION_OK; }

// Takes no parameters but may run several statements in one text, which the migration files need.
// `error` is left alone on success.
bool Database::Exec(const std::string& sql, std::string& error) {
    Result r(PQexec(m_conn, sql.c_str()));
    if (!r.Ok()) error = r.Error();
    return r.Ok();
}

// Runs a single statement. Parameters go as text, with the server working out their types, and
// none of them can be NULL.
Database::Rows Database::Query(const std::string& sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    Result r(PQexecParams(m_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                          nullptr, 0));
    Rows out;
    if (!r.Ok()) {
        out.error = r.Error();
        return out;
    }
    out.ok = true;
    const int n = PQntuples(r.r), m = PQnfields(r.r);
    out.rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto& row = out.rows.emplace_back();
        // PQgetvalue gives an empty string for NULL as well, so only PQgetisnull can tell the two
        // apart.
        for (int k = 0; k < m; ++k)
            row.push_back(PQgetisnull(r.r, i, k) ? std::nullopt : std::optional<std::string>(PQgetvalue(r.r, i, k)));
    }
    return out;
}

bool Database::Migrate(const fs::path& dir, std::string& error) {
    // Sorted by version, because a directory is listed in no set order.
    std::map<int, fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // Takes names like "001_events.sql" and passes over the rest. The size is tested before
        // name[3] is read.
        if (entry.path().extension() != ".sql" || name.size() < 5 || name[3] != '_') continue;
        if (!std::all_of(name.begin(), name.begin() + 3, [](char c) { return c >= '0' && c <= '9'; })) continue;
        // The number is the key, so each one must belong to a single file.
        files[std::stoi(name.substr(0, 3))] = entry.path();
    }
    if (ec || files.empty()) {
        error = "no migrations in " + dir.string();
        return false;
    }
    if (!Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY, name text NOT NULL, "
              "applied_at timestamptz NOT NULL DEFAULT now())",
              error))
        return false;
    for (const auto& [version, file] : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) {
            error = "cannot read " + file.string();
            return false;
        }
        if (!Exec("BEGIN", error)) return false;
        // Two collectors starting together apply each file once.
        auto lock = Query("SELECT pg_advisory_xact_lock(7474)");
        // Asked only after the lock is held: a second collector waits there until the first
        // commits, and then finds the version recorded.
        auto done = Query("SELECT 1 FROM schema_migrations WHERE version = $1", {std::to_string(version)});
        if (!lock.ok || !done.ok) {
            error = lock.ok ? done.error : lock.error;
            std::string ignored;
            Exec("ROLLBACK", ignored);
            return false;
        }
        if (!done.rows.empty()) {
            // Nothing to apply, but the transaction must end to release the lock, which lasts as
            // long as it does.
            Exec("COMMIT", error);
            continue;
        }
        std::string why;
        // The file's changes and its version row are committed together, so a failure leaves
        // neither and the next start tries again. A migration file must not hold a COMMIT of its
        // own, which would end this transaction and the lock early.
        const bool ok = Exec(text.str(), why) &&
                        Query("INSERT INTO schema_migrations (version, name) VALUES ($1, $2)",
                              {std::to_string(version), file.filename().string()})
                            .ok &&
                        Exec("COMMIT", why);
        if (!ok) {
            error = file.filename().string() + ": " + why;
            std::string ignored;
            Exec("ROLLBACK", ignored);
            return false;
        }
    }
    return true;
}

// `lines` holds the lines that passed parsing; lineCount and malformed come from the caller and go
// only into the batches row.
Database::StoreResult Database::StoreBatch(const std::vector<EventLine>& lines, int lineCount, int malformed) {
    StoreResult out;
    std::string error;
    // Clears the counts gathered so far, since after the rollback none of them hold. Without an
    // open transaction, as when preparing fails, ROLLBACK only draws a warning.
    auto fail = [&](std::string why) {
        std::string ignored;
        Exec("ROLLBACK", ignored);
        out = StoreResult{};
        out.error = std::move(why);
        return out;
    };
    // Done once per connection and before BEGIN. A prepared statement survives commits and
    // rollbacks. The events table must exist by now.
    if (!m_prepared) {
        Result p(PQprepare(m_conn, kInsert, kInsertSql, 1, nullptr));
        if (!p.Ok()) return fail(p.Error());
        m_prepared = true;
    }
    // Returns the number of new rows, 0 if all were stored before, or -1 with the SQLSTATE in
    // `state` and the message in `why`.
    auto insert = [&](const nlohmann::json& rows, std::string& state, std::string& why) -> long {
        // Replaces invalid UTF-8, where the default handler would throw.
        const std::string text = rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        const char* values[] = {text.c_str()};
        Result r(PQexecPrepared(m_conn, kInsert, 1, values, nullptr, nullptr, 0));
        if (!r.Ok()) {
            state = r.State();
            why = r.Error();
            return -1;
        }
        return std::atol(PQgetvalue(r.r, 0, 0));
    };

    if (!Exec("BEGIN", error)) return fail(error);
    // A batch without a usable line still gets its row in batches.
    if (!lines.empty()) {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& e : lines) rows.push_back(Row(e));
        std::string state, why;
        long stored = insert(rows, state, why);
        if (stored < 0 && state.starts_with("22")) {
            // A value the checks let through but the database will not take (class 22, data exception):
            // find it line by line, so one line cannot hold back the others for ever.
            if (!Exec("ROLLBACK", error) || !Exec("BEGIN", error)) return fail(error);
            // The failed insert stored nothing, so counting starts afresh. The new transaction was
            // needed because PostgreSQL refuses further statements in one that has failed.
            stored = 0;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // An error undoes the work back to this point only, so the lines already inserted
                // stay.
                if (!Exec("SAVEPOINT line", error)) return fail(error);
                const long n = insert(nlohmann::json::array({Row(lines[i])}), state, why);
                if (n < 0) {
                    // Any other class, such as a lost connection, is not this line's fault and
                    // fails the whole batch, so that it can be sent again.
                    if (!state.starts_with("22") || !Exec("ROLLBACK TO SAVEPOINT line", error)) return fail(why);
                    out.refused.push_back(i);
                } else {
                    stored += n;
                    // Keeps savepoints from piling up over a long batch.
                    if (!Exec("RELEASE SAVEPOINT line", error)) return fail(error);
                }
            }
        } else if (stored < 0) {
            return fail(why);
        }
        out.stored = static_cast<int>(stored);
        // Of 10 lines with 1 refused and 6 new, 10 - 1 - 6 = 3 are duplicates. A line repeated
        // within the batch counts here too.
        out.duplicates = static_cast<int>(lines.size() - out.refused.size()) - out.stored;
    }
    // Lines the database refused are added to the malformed ones: 2 from the parser and 1 from
    // here are recorded as 3.
    auto counted = Query("INSERT INTO batches (lines, stored, duplicates, malformed) VALUES ($1, $2, $3, $4)",
                         {std::to_string(lineCount), std::to_string(out.stored), std::to_string(out.duplicates),
                          std::to_string(malformed + static_cast<int>(out.refused.size()))});
    if (!counted.ok) return fail(counted.error);
    // Only now are the rows permanent, so `ok` is set after this and not before.
    if (!Exec("COMMIT", error)) return fail(error);
    out.ok = true;
    return out;
}

} // namespace collector
