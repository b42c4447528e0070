/*
 * Stores int, float and string preferences as rows of one SQLite table and recovers when the file
 * is damaged. Open reads every row into the caller's map through TryOpen; Write then applies a
 * batch of changes as one transaction, and Backup makes the copies that a later Open can restore.
 * The result code of a failure steers recovery: a passing problem leaves the file where it is and
 * falls back to reading it, while other failures move it aside for a copy or a fresh store. A null
 * result from Open means that nothing will be saved.
 */
#include "engine/prefs/PreferenceFile.h"

#include "engine/core/Log.h"
#include "engine/files/Files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <climits>
#include <cmath>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>
#include <sys/stat.h>
#include <type_traits>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The kind column holds the variant's index.
enum Kind { kInt = 0, kFloat = 1, kString = 2 };
// Write stores the variant's index as the kind and ValueOf switches on it, so reordering the
// variant would misread files already on disk.
static_assert(std::variant_size_v<PreferenceValue> == 3 &&
              std::is_same_v<std::variant_alternative_t<kInt, PreferenceValue>, int> &&
              std::is_same_v<std::variant_alternative_t<kFloat, PreferenceValue>, float> &&
              std::is_same_v<std::variant_alternative_t<kString, PreferenceValue>, std::string>);

// The low byte is the primary code: the extended code 267 reduces to 11, SQLITE_CORRUPT. This
// judges the opening call alone; TryOpen sorts later failures with Transient.
bool MeansUnreadable(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Resolves to one second, so two calls can give the same text; MoveAside adds a number when that
// happens.
std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Looks at the link itself, not its target, so a dangling symbolic link counts as present and its
// name is not taken for free.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Moves the unreadable file (and its write-ahead log) out of the way, keeping it for inspection.
bool MoveAside(const std::string& path, std::string& aside) {
    std::string base = path + ".corrupt-" + Timestamp();
    aside = base;
    // Tries the plain name, then "-1", "-2" and so on, so an earlier file moved aside is not
    // overwritten.
    for (int n = 1; Exists(aside); ++n)
        aside = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        Log::Error("prefs: cannot move " + path + " aside: " + ec.message());
        return false;
    }
    // The log follows its database under the matching name, so the pair can still be opened
    // together. It must not stay behind, where it would sit beside the new file at the old path;
    // if it cannot be moved it is deleted.
    if (Exists(path + "-wal")) {
        fs::rename(path + "-wal", aside + "-wal", ec);
        if (ec) RemoveFile(path + "-wal");
    }
    // The shared-memory file is just an index over the log, which SQLite rebuilds.
    RemoveFile(path + "-shm");
    return true;
}

// A stored value as its kind, or nothing when it is not one: such a value reads as the key's default
// rather than as 0 (text in a number's place, say).
std::optional<PreferenceValue> ValueOf(sqlite3_stmt* row) {
    // Columns follow the SELECT in ReadRows: 0 key, 1 kind, 2 value. The type is read before any
    // text is fetched, because fetching may convert the value and leave its type undefined.
    const int type = sqlite3_column_type(row, 2);
    auto text = [&] {
        // Text first, then its byte count, the order SQLite asks for. Using the count keeps
        // characters after an embedded null.
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(row, 2)));
    };
    switch (sqlite3_column_int(row, 1)) {
    case kInt: {
        sqlite3_int64 v = 0;
        if (type == SQLITE_INTEGER) {
            v = sqlite3_column_int64(row, 2);
        } else if (type == SQLITE_TEXT) {
            const std::string t = text();
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            // The whole text must be a number, so "12abc" fails here and again as a float. Digits
            // too large for 64 bits also get the float attempt.
            if (ec != std::errc() || p != t.data() + t.size()) {
                // "400.0" or "4e2": still a number, which the key's reader may convert.
                float f = 0;
                auto [fp, fec] = std::from_chars(t.data(), t.data() + t.size(), f);
                if (fec != std::errc() || fp != t.data() + t.size() || !std::isfinite(f)) return std::nullopt;
                return f;
            }
        } else if (type == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(row, 2);
            if (!std::isfinite(d)) return std::nullopt;
            // A fraction stored under the int kind stays a float rather than being cut to an int
            // here.
            return static_cast<float>(d);
        } else {
            return std::nullopt;
        }
        // Out-of-range integers stop at the limits: 3000000000 becomes 2147483647.
        return static_cast<int>(std::clamp<sqlite3_int64>(v, INT_MIN, INT_MAX));
    }
    case kFloat:
        // SQLite stores a NaN as NULL.
        if (type == SQLITE_NULL) return std::nanf("");
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) return static_cast<float>(sqlite3_column_double(row, 2));
        if (type == SQLITE_TEXT) {
            const std::string t = text();
            float f = 0;
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), f);
            if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
            // Unlike the int case there is no finiteness test, so the texts "inf" and "nan" are
            // accepted as floats.
            return f;
        }
        return std::nullopt;
    case kString:
        if (type == SQLITE_NULL || type == SQLITE_BLOB) return std::nullopt;
        // A number stored under the string kind is converted by SQLite, so the integer 12 reads as
        // "12".
        return text();
    default:
        return std::nullopt;
    }
}

// Every row of the prefs table into values; rc is SQLITE_DONE when all were read.
int ReadRows(sqlite3* db, std::unordered_map<std::string, PreferenceValue>& values, std::vector<std::string>& skipped) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
    // A failed prepare skips the loop and its code is returned; finalizing the null statement does
    // nothing.
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(select);
        if (rc != SQLITE_ROW) break;
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        // Each row lands either in values or in skipped, so one bad value does not stop the rest
        // from loading.
        if (auto v = ValueOf(select))
            values[key] = std::move(*v);
        else
            skipped.push_back(std::move(key));
    }
    sqlite3_finalize(select);
    return rc;
}

// Names at most five keys, each cut to 40 bytes, to keep the log line short: seven skipped keys
// give five names and ", ...".
void ReportSkipped(const std::vector<std::string>& skipped, const std::string& path, bool kept) {
    if (skipped.empty()) return;
    std::string keys;
    for (size_t i = 0; i < skipped.size() && i < 5; ++i)
        keys += (i ? ", " : "") + skipped[i].substr(0, 40);
    if (skipped.size() > 5) keys += ", ...";
    Log::Warn("prefs: " + std::to_string(skipped.size()) + " stored values in " + path +
              " are not of their kind and read as their defaults (" + keys + ")" +
              (kept ? "; the stored values are kept in its table prefs_kept" : ""));
}

// Runs one statement to the end; the first column of the first row goes to firstValue. SQLITE_OK when
// it ran through.
int RunSql(sqlite3* db, const char* sql, std::string& error, std::string* firstValue = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int status = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (status == SQLITE_OK || status == SQLITE_ROW) {
        status = sqlite3_step(statement);
        // An empty firstValue marks that no row was seen yet, so callers must pass it empty. A
        // NULL column becomes "?", which keeps it distinct from that state.
        if (status == SQLITE_ROW && firstValue && firstValue->empty()) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            *firstValue = text ? reinterpret_cast<const char*>(text) : "?";
        }
    }
    sqlite3_finalize(statement);
    if (status != SQLITE_DONE) error = sqlite3_errmsg(db);
    return status == SQLITE_DONE ? SQLITE_OK : status;
}

// Any failure other than a busy or I/O problem means the file is not a store.
bool Transient(int rc) {
    // Also compares the primary code, so the extended read error 266 counts as 10, SQLITE_IOERR.
    // The list matters for the user's data: inside TryOpen's checks, a code missing from it gets
    // the file moved aside.
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR || primary == SQLITE_FULL ||
           primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_NOMEM ||
           primary == SQLITE_PERM;
}

// Whether an open file is a sound store, without writing to it: SQLITE_OK, or the failing code (with
// SQLITE_CORRUPT for a file that opens but is not laid out as a store).
int CheckStore(sqlite3* db, std::string& error) {
    std::string check;
    if (int rc = RunSql(db, "PRAGMA quick_check", error, &check); rc != SQLITE_OK) return rc;
    // The check returns the single row "ok" for a sound file, otherwise rows describing problems,
    // of which the first is reported.
    if (check != "ok") {
        error = "integrity check: " + check;
        return SQLITE_CORRUPT;
    }
    std::string tables;
    if (int rc = RunSql(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", error,
                        &tables);
        rc != SQLITE_OK)
        return rc;
    // A database without the table passes, since TryOpen creates the table afterwards.
    if (tables == "0") return SQLITE_OK;
    sqlite3_stmt* probe = nullptr;
    // Preparing alone makes SQLite resolve the three column names, so a missing column shows up
    // without reading a row.
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return rc;
    }
    // Without the key as its only primary key every commit would add rows instead of replacing them.
    std::string keyed;
    if ((rc = RunSql(db, "SELECT group_concat(name) FROM pragma_table_info('prefs') WHERE pk > 0", error, &keyed)) !=
        SQLITE_OK)
        return rc;
    // A table keyed by key and kind gives "key,kind", and one without a primary key gives NULL,
    // read as "?"; both are turned down.
    if (keyed != "key") {
        error = "the prefs table is not keyed by key";
        return SQLITE_CORRUPT;
    }
    return SQLITE_OK;
}

// A copy's time for the player, in local time.
std::string LocalTimeOf(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return "an unknown time";
    const std::time_t t = st.st_mtime;
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Copies the whole of from's main database into to's with SQLite's backup; false (error set) when it
// could not finish.
bool CopyDatabase(sqlite3* from, sqlite3* to, std::string& error) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        // Errors from starting a backup are kept on the destination connection.
        error = sqlite3_errmsg(to);
        return false;
    }
    // -1 copies all pages in one step. A busy or locked source ends the attempt instead of being
    // retried, and finish must run either way to release the backup.
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errstr(rc);
        return false;
    }
    return true;
}

// "file:" URI of a path, for opening with URI parameters.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    // Works byte by byte, so multi-byte characters are escaped too. A space becomes "%20" and "?"
    // becomes "%3F", which would otherwise start the URI's parameters.
    for (unsigned char c : fs::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri;
}

// Opens path for reading only, creating nothing beside it: a file without a write-ahead log is opened
// as immutable (no shared-memory file is made); one with a log reads it, falling back to the immutable
// form in a folder where the shared-memory file cannot be made.
template <typename Use> int WithReadOnly(const std::string& path, std::string& error, Use use) {
    std::vector<const char*> forms;
    if (Exists(path + "-wal")) forms.push_back("?mode=ro");
    forms.push_back("?mode=ro&immutable=1");
    // Transient failures move on to the next form; success or any other failure ends the search.
    // The callback can therefore run twice and has to clear what an earlier run collected.
    int rc = SQLITE_CANTOPEN;
    for (const char* params : forms) {
        sqlite3* db = nullptr;
        const std::string uri = FileUri(path) + params;
        rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            rc = use(db);
        } else {
            error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        }
        // A failed open can still hand back a connection, so it is closed on every path; closing
        // null does nothing.
        sqlite3_close_v2(db);
        if (rc == SQLITE_OK || !Transient(rc)) return rc;
    }
    return rc;
}

// Why the file at path cannot be a store before SQLite even looks at it, or nothing.
std::optional<std::string> NotAFile(const std::string& path) {
    // Returns nothing for a missing path, which TryOpen is free to create. An empty file has to be
    // caught here because SQLite would accept it as a new, empty database, and the lost values
    // would go unnoticed instead of being restored from a copy.
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) return "a folder stands where the file should be";
    if (fs::is_regular_file(st) && fs::file_size(path, ec) == 0 && !ec) return "the file is empty";
    if (fs::exists(st) && !fs::is_regular_file(st)) return "not a regular file";
    return std::nullopt;
}

// A sound last-good copy, or nothing.
bool SoundCopy(const std::string& copy) {
    // Tested in place and read-only, so checking a copy does not alter it.
    if (!Exists(copy) || NotAFile(copy)) return false;
    std::string error;
    return WithReadOnly(copy, error, [&](sqlite3* db) { return CheckStore(db, error); }) == SQLITE_OK;
}

} // namespace

// For "prefs.db", generation 0 is "prefs.db.lastgood" and generation 1 is "prefs.db.lastgood.1",
// the older of the two.
std::string PreferenceFile::CopyPath(const std::string& path, int generation) {
    std::string copy = path + ".lastgood";
    if (generation > 0) copy.append(".").append(std::to_string(generation));
    return copy;
}

// Fills values only on success; on any other result the caller's map is left as it was. A passing
// failure gives CannotRead, so it is not mistaken for damage.
PreferenceFile::ReadResult PreferenceFile::ReadOnly(const std::string& path,
                                                    std::unordered_map<std::string, PreferenceValue>& values,
                                                    std::string& error) {
    if (!Exists(path)) return ReadResult::Missing;
    if (auto why = NotAFile(path)) {
        error = *why;
        return ReadResult::Damaged;
    }
    std::unordered_map<std::string, PreferenceValue> read;
    std::vector<std::string> skipped;
    const int rc = WithReadOnly(path, error, [&](sqlite3* db) {
        // Drops rows left by a first attempt that failed partway.
        read.clear();
        skipped.clear();
        int status = CheckStore(db, error);
        if (status != SQLITE_OK) return status;
        status = ReadRows(db, read, skipped);
        if (status != SQLITE_DONE) {
            error = sqlite3_errmsg(db);
            return status;
        }
        return SQLITE_OK;
    });
    if (rc != SQLITE_OK) return Transient(rc) ? ReadResult::CannotRead : ReadResult::Damaged;
    values = std::move(read);
    ReportSkipped(skipped, path, false);
    return ReadResult::Ok;
}

// Returns the open store, or null when changes cannot be kept. Null does not mean that values is
// empty: in the ReadOnly outcome the stored values were loaded, and the report tells the cases
// apart.
std::unique_ptr<PreferenceFile> PreferenceFile::Open(const std::string& path,
                                                     std::unordered_map<std::string, PreferenceValue>& values,
                                                     PreferenceOpenReport* report) {
    PreferenceOpenReport ignored;
    PreferenceOpenReport& r = report ? *report : ignored;
    r = {};
    if (path.empty()) {
        Log::Error("prefs: no store file given; values are kept in memory only");
        r.outcome = PreferenceOpenReport::Outcome::InMemory;
        r.reason = "no store file given";
        return nullptr;
    }
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) CreateDirectories(parent);

    std::unique_ptr<PreferenceFile> file(new PreferenceFile(path));
    std::string error;
    // Starts as Unreadable so that a path NotAFile objects to takes the same recovery route as a
    // damaged database.
    OpenResult result = OpenResult::Unreadable;
    if (auto why = NotAFile(path))
        error = *why;
    else
        result = file->TryOpen(values, error);
    if (result == OpenResult::Unreadable) {
        // The connection has to let go of the file before it is moved, and rows read before the
        // failure must not mix with restored ones.
        file->Close();
        values.clear();
        std::string aside;
        if (MoveAside(path, aside)) {
            r.reason = error;
            r.aside = aside;
            // The newest sound copy takes the damaged file's place.
            for (int generation = 0; generation < 2; ++generation) {
                const std::string copy = CopyPath(path, generation);
                // Checked before copying, so a damaged newest copy is passed over for the older
                // one.
                if (!SoundCopy(copy)) continue;
                std::string copyError;
                std::error_code ec;
                // Copied rather than renamed, so the good copy is still there if the restored file
                // fails to open.
                fs::copy_file(copy, path, fs::copy_options::overwrite_existing, ec);
                if (ec) continue;
                if (file->TryOpen(values, copyError) == OpenResult::Ok) {
                    r.outcome = PreferenceOpenReport::Outcome::Restored;
                    r.copyTime = LocalTimeOf(copy);
                    Log::Error("prefs: " + path + " is not a readable store (" + error + "); moved it to " + aside +
                               " and restored the copy of " + r.copyTime + " from " + copy);
                    return file;
                }
                // Clears away the failed attempt, so that the next copy, or the fresh store,
                // starts with a vacant path.
                file->Close();
                values.clear();
                RemoveFile(path);
            }
            r.outcome = PreferenceOpenReport::Outcome::StartedAfresh;
            Log::Error("prefs: " + path + " is not a readable store (" + error + "); moved it to " + aside +
                       " and started a fresh one (no good copy of it was found)");
            // The path is vacant now, so this creates a new store.
            result = file->TryOpen(values, error);
        } else {
            // The damaged file is still in place. Treating this as a failure avoids writing to it
            // and lets the read-only attempt below try to save its values.
            result = OpenResult::Failed;
        }
    }
    if (result != OpenResult::Ok) {
        file->Close();
        values.clear();
        std::string readError;
        // Only a failure that leaves the file in place is worth reading again; ReadOnly fills
        // values itself, so they are cleared before this call and not after it.
        if (result == OpenResult::Failed && ReadOnly(path, values, readError) == ReadResult::Ok) {
            Log::Error("prefs: " + path + " cannot be written (" + error +
                       "); the stored values are read, but changes will not be kept");
            r.outcome = PreferenceOpenReport::Outcome::ReadOnly;
            r.reason = error;
            return nullptr;
        }
        values.clear();
        Log::Error("prefs: cannot open " + path + " (" + error + "); values are kept in memory only");
        r.outcome = PreferenceOpenReport::Outcome::InMemory;
        r.reason = error;
        return nullptr;
    }
    return file;
}

PreferenceFile::~PreferenceFile() {
    Close();
}

// Statements go before the connection they belong to. The pointers are reset, so Open can call
// this between attempts and the destructor can call it again.
void PreferenceFile::Close() {
    for (sqlite3_stmt** s : {&m_begin, &m_commit, &m_rollback, &m_clear, &m_upsert, &m_delete}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// On failure this may leave a connection, some statements and part of the rows behind; the caller
// must Close and clear values before trying again. Unreadable allows the file to be moved aside,
// Failed does not.
PreferenceFile::OpenResult PreferenceFile::TryOpen(std::unordered_map<std::string, PreferenceValue>& values,
                                                   std::string& error) {
    // SQLite reads little or nothing of the file at this point, so damage usually comes to light
    // in CheckStore.
    int rc = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        return MeansUnreadable(rc) ? OpenResult::Unreadable : OpenResult::Failed;
    }
    // From here on codes carry detail in their upper bits, which is why comparisons mask with
    // 0xff.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kWaitMs);

    auto classify = [](int code) { return Transient(code) ? OpenResult::Failed : OpenResult::Unreadable; };
    auto run = [&](const char* sql, std::string* firstValue = nullptr) { return RunSql(m_db, sql, error, firstValue); };

    // Read-only checks first, so a file that is moved aside is exactly what was found.
    if ((rc = CheckStore(m_db, error)) != SQLITE_OK) return classify(rc);

    // WAL with synchronous=NORMAL: a commit is in the log once it returns, which survives the process
    // being killed; only power loss can drop the last commits.
    std::string mode;
    if ((rc = run("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return classify(rc);
    // SQLite answers with the mode now in force and reports no error when it cannot switch, so the
    // answer is compared.
    if (mode != "wal") Log::Warn("prefs: " + m_path + " runs in journal mode " + mode);
    if ((rc = run("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return classify(rc);
    // The value column has no declared type, so SQLite keeps each value in the type it was bound
    // with.
    if ((rc = run("CREATE TABLE IF NOT EXISTS prefs("
                  "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID")) != SQLITE_OK)
        return classify(rc);

    std::vector<std::string> skipped;
    rc = ReadRows(m_db, values, skipped);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(m_db);
        return classify(rc);
    }
    // A value that is not of its kind reads as its key's default and would be overwritten by the next
    // write of that key: the stored value is kept, once, in a table of its own.
    bool kept = skipped.empty();
    if (!skipped.empty()) {
        std::string ignored;
        sqlite3_stmt* keep = nullptr;
        // The comparisons use IS because "=" with a NULL is not true: a row holding NULL would
        // otherwise be added again at each opening.
        kept = run("CREATE TABLE IF NOT EXISTS prefs_kept(key TEXT NOT NULL, kind INTEGER, value, kept_at TEXT)") ==
                   SQLITE_OK &&
               sqlite3_prepare_v2(m_db,
                                  "INSERT INTO prefs_kept SELECT p.key, p.kind, p.value, datetime('now') FROM prefs p "
                                  "WHERE p.key = ?1 AND NOT EXISTS (SELECT 1 FROM prefs_kept k WHERE k.key = p.key "
                                  "AND k.kind IS p.kind AND k.value IS p.value)",
                                  -1, &keep, nullptr) == SQLITE_OK;
        for (size_t i = 0; kept && i < skipped.size(); ++i) {
            // Bound without a copy; skipped outlives the step that reads it.
            sqlite3_bind_text(keep, 1, skipped[i].data(), static_cast<int>(skipped[i].size()), SQLITE_STATIC);
            kept = sqlite3_step(keep) == SQLITE_DONE;
            sqlite3_reset(keep);
        }
        sqlite3_finalize(keep);
    }
    ReportSkipped(skipped, m_path, kept);

    struct {
        sqlite3_stmt** target;
        const char* sql;
    } statements[] = {
        {&m_begin, "BEGIN IMMEDIATE"},
        {&m_commit, "COMMIT"},
        {&m_rollback, "ROLLBACK"},
        {&m_clear, "DELETE FROM prefs"},
        {&m_upsert, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
        {&m_delete, "DELETE FROM prefs WHERE key = ?1"},
    };
    for (auto& s : statements) {
        if ((rc = sqlite3_prepare_v2(m_db, s.sql, -1, s.target, nullptr)) != SQLITE_OK) {
            error = sqlite3_errmsg(m_db);
            // The file has passed its checks by now, so a failure here does not get it moved
            // aside.
            return OpenResult::Failed;
        }
    }
    return OpenResult::Ok;
}

// Runs a prepared statement once and makes it ready for reuse. An error already in the string is
// kept, so the first cause survives, and busy is raised only when another connection holds the
// file.
bool PreferenceFile::Step(sqlite3_stmt* statement, std::string& error, bool* busy) {
    int rc = sqlite3_step(statement);
    bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok && error.empty()) error = sqlite3_errmsg(m_db);
    if (!ok && busy && ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)) *busy = true;
    sqlite3_reset(statement);
    // Drops the pointers to caller-owned text, which were bound without a copy.
    sqlite3_clear_bindings(statement);
    return ok;
}

// All or nothing: a failure at any step rolls back the whole batch. With clearAll the table is
// emptied first, so only the given changes remain; a change with a null value deletes its key.
bool PreferenceFile::Write(bool clearAll, const std::vector<Change>& changes, std::string& error, bool wait,
                           bool* busy) {
    error.clear();
    if (busy) *busy = false;
    if (!m_db) {
        error = "not open";
        return false;
    }
    // A frame's commit tries once: another program holding the file must not stall the game.
    sqlite3_busy_timeout(m_db, wait ? kWaitMs : 0);
    // BEGIN IMMEDIATE takes the write lock up front, so a busy file is noticed before anything has
    // changed and the caller can try the same batch later.
    if (!Step(m_begin, error, busy)) return false;

    bool ok = !clearAll || Step(m_clear, error);
    for (size_t i = 0; ok && i < changes.size(); ++i) {
        const std::string& key = *changes[i].first;
        const PreferenceValue* value = changes[i].second;
        sqlite3_stmt* s = value ? m_upsert : m_delete;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            sqlite3_bind_int(s, 2, static_cast<int>(value->index()));
            if (const int* i32 = std::get_if<int>(value)) {
                sqlite3_bind_int(s, 3, *i32);
            } else if (const float* f = std::get_if<float>(value)) {
                // A float widens to double exactly and so reads back unchanged; a NaN is stored as
                // NULL, which ValueOf turns back into NaN.
                sqlite3_bind_double(s, 3, *f);
            } else {
                const std::string& text = std::get<std::string>(*value);
                sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        ok = Step(s, error);
    }
    if (ok) ok = Step(m_commit, error, busy);
    if (!ok) {
        std::string ignored = "x";
        // Some errors make SQLite roll back by itself. Autocommit is then on again and another
        // ROLLBACK would fail, so it runs only while the transaction is open.
        if (!sqlite3_get_autocommit(m_db)) Step(m_rollback, ignored);
    }
    return ok;
}

// Copies the live store into generation 0 and moves the previous copy to generation 1. On failure
// the partial file is removed and error is set.
bool PreferenceFile::Backup(std::string& error) {
    if (!m_db) {
        error = "not open";
        return false;
    }
    // Written beside the copies and renamed into place, so a copy is always whole.
    const std::string newest = CopyPath(m_path, 0);
    const std::string partial = newest + ".partial";
    // Clears away what an interrupted backup left, so the new one starts from an empty file.
    RemoveFile(partial);
    sqlite3* to = nullptr;
    bool ok = sqlite3_open_v2(partial.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (!ok) error = to ? sqlite3_errmsg(to) : "cannot create " + partial;
    // No waiting for a lock during the copy: a busy store makes this backup fail instead of
    // holding up the caller. The usual wait is put back below.
    sqlite3_busy_timeout(m_db, 0);
    if (ok) ok = CopyDatabase(m_db, to, error);
    // Closed before the renames, so the file is complete when it takes its final name.
    sqlite3_close_v2(to);
    sqlite3_busy_timeout(m_db, kWaitMs);
    std::error_code ec;
    // The old copy is moved only once the new one is complete. If the process stops between the
    // two renames, generation 1 holds the previous copy and Open still finds it.
    if (ok && Exists(newest)) fs::rename(newest, CopyPath(m_path, 1), ec);
    if (ok) fs::rename(partial, newest, ec);
    if (ok && ec) {
        error = ec.message();
        ok = false;
    }
    if (!ok) RemoveFile(partial);
    return ok;
}

} // namespace engine
