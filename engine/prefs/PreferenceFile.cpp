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
#include <ctime>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>
#include <type_traits>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The kind column holds the variant's index.
enum Kind { kInt = 0, kFloat = 1, kString = 2 };
static_assert(std::variant_size_v<PreferenceValue> == 3 &&
              std::is_same_v<std::variant_alternative_t<kInt, PreferenceValue>, int> &&
              std::is_same_v<std::variant_alternative_t<kFloat, PreferenceValue>, float> &&
              std::is_same_v<std::variant_alternative_t<kString, PreferenceValue>, std::string>);

bool MeansUnreadable(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Moves the unreadable file (and its write-ahead log) out of the way, keeping it for inspection.
bool MoveAside(const std::string& path, std::string& aside) {
    std::string base = path + ".corrupt-" + Timestamp();
    aside = base;
    for (int n = 1; Exists(aside); ++n)
        aside = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        Log::Error("prefs: cannot move " + path + " aside: " + ec.message());
        return false;
    }
    if (Exists(path + "-wal")) {
        fs::rename(path + "-wal", aside + "-wal", ec);
        if (ec) RemoveFile(path + "-wal");
    }
    RemoveFile(path + "-shm");
    return true;
}

// A stored value as its kind, or nothing when it is not one: such a value reads as the key's default
// rather than as 0 (text in a number's place, say).
std::optional<PreferenceValue> ValueOf(sqlite3_stmt* row) {
    const int type = sqlite3_column_type(row, 2);
    auto text = [&] {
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
            if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
        } else {
            return std::nullopt;
        }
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
            return f;
        }
        return std::nullopt;
    case kString:
        if (type == SQLITE_NULL || type == SQLITE_BLOB) return std::nullopt;
        return text();
    default:
        return std::nullopt;
    }
}

// Every row of the prefs table into values; rc is SQLITE_DONE when all were read.
int ReadRows(sqlite3* db, std::unordered_map<std::string, PreferenceValue>& values, std::vector<std::string>& skipped) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(select);
        if (rc != SQLITE_ROW) break;
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        if (auto v = ValueOf(select))
            values[key] = std::move(*v);
        else
            skipped.push_back(std::move(key));
    }
    sqlite3_finalize(select);
    return rc;
}

void ReportSkipped(const std::vector<std::string>& skipped, const std::string& path) {
    if (skipped.empty()) return;
    std::string keys;
    for (size_t i = 0; i < skipped.size() && i < 5; ++i)
        keys += (i ? ", " : "") + skipped[i].substr(0, 40);
    if (skipped.size() > 5) keys += ", ...";
    Log::Warn("prefs: " + std::to_string(skipped.size()) + " stored values in " + path +
              " are not of their kind and read as their defaults (" + keys + ")");
}

// "file:" URI of a path, for opening with URI parameters.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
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

// The stored values of a file that cannot be written (a read-only data folder or file). False when it
// cannot be read either.
bool ReadOnly(const std::string& path, std::unordered_map<std::string, PreferenceValue>& values) {
    if (!Exists(path)) return false;
    // Plain read-only first; a write-ahead-logged file in a folder where its shared-memory file cannot
    // be made needs the immutable form.
    for (const char* params : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* db = nullptr;
        const std::string uri = FileUri(path) + params;
        int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        std::unordered_map<std::string, PreferenceValue> read;
        std::vector<std::string> skipped;
        if (rc == SQLITE_OK) rc = ReadRows(db, read, skipped);
        sqlite3_close_v2(db);
        if (rc == SQLITE_DONE) {
            values = std::move(read);
            ReportSkipped(skipped, path);
            return true;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<PreferenceFile>
PreferenceFile::Open(const std::string& path, std::unordered_map<std::string, PreferenceValue>& values) {
    if (path.empty()) {
        Log::Error("prefs: no store file given; values are kept in memory only");
        return nullptr;
    }
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) CreateDirectories(parent);

    std::unique_ptr<PreferenceFile> file(new PreferenceFile(path));
    std::string error;
    OpenResult result = file->TryOpen(values, error);
    if (result == OpenResult::Unreadable) {
        file->Close();
        values.clear();
        std::string aside;
        if (MoveAside(path, aside)) {
            Log::Error("prefs: " + path + " is not a readable store (" + error + "); moved it to " + aside +
                       " and started a fresh one");
            result = file->TryOpen(values, error);
        } else {
            result = OpenResult::Failed;
        }
    }
    if (result != OpenResult::Ok) {
        file->Close();
        values.clear();
        if (result == OpenResult::Failed && ReadOnly(path, values)) {
            Log::Error("prefs: " + path + " cannot be written (" + error +
                       "); the stored values are read, but changes will not be kept");
            return nullptr;
        }
        Log::Error("prefs: cannot open " + path + " (" + error + "); values are kept in memory only");
        return nullptr;
    }
    return file;
}

PreferenceFile::~PreferenceFile() {
    Close();
}

void PreferenceFile::Close() {
    for (sqlite3_stmt** s : {&m_begin, &m_commit, &m_rollback, &m_clear, &m_upsert, &m_delete}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

PreferenceFile::OpenResult PreferenceFile::TryOpen(std::unordered_map<std::string, PreferenceValue>& values,
                                                   std::string& error) {
    int rc = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        return MeansUnreadable(rc) ? OpenResult::Unreadable : OpenResult::Failed;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 2000);

    // Runs one statement to the end; the first column of the first row goes to firstValue.
    auto run = [&](const char* sql, std::string* firstValue = nullptr) {
        sqlite3_stmt* statement = nullptr;
        int status = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        while (status == SQLITE_OK || status == SQLITE_ROW) {
            status = sqlite3_step(statement);
            if (status == SQLITE_ROW && firstValue && firstValue->empty()) {
                const unsigned char* text = sqlite3_column_text(statement, 0);
                *firstValue = text ? reinterpret_cast<const char*>(text) : "?";
            }
        }
        sqlite3_finalize(statement);
        if (status != SQLITE_DONE) error = sqlite3_errmsg(m_db);
        return status == SQLITE_DONE ? SQLITE_OK : status;
    };
    // Any failure from here on other than a busy or I/O problem means the file is not our store.
    auto classify = [](int rc) {
        int primary = rc & 0xff;
        bool transient = primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR ||
                         primary == SQLITE_FULL || primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN ||
                         primary == SQLITE_NOMEM || primary == SQLITE_PERM;
        return transient ? OpenResult::Failed : OpenResult::Unreadable;
    };

    // Read-only checks first, so a file that is moved aside is exactly what was found.
    std::string check;
    if ((rc = run("PRAGMA quick_check", &check)) != SQLITE_OK) return classify(rc);
    if (check != "ok") {
        error = "integrity check: " + check;
        return OpenResult::Unreadable;
    }
    std::string tables;
    if ((rc = run("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &tables)) !=
        SQLITE_OK)
        return classify(rc);
    if (tables != "0") {
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(m_db, "SELECT key, kind, value FROM prefs", -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (rc != SQLITE_OK) {
            error = sqlite3_errmsg(m_db);
            return classify(rc);
        }
        // Without the key as its only primary key every commit would add rows instead of replacing them.
        std::string keyed;
        if ((rc = run("SELECT group_concat(name) FROM pragma_table_info('prefs') WHERE pk > 0", &keyed)) !=
            SQLITE_OK)
            return classify(rc);
        if (keyed != "key") {
            error = "the prefs table is not keyed by key";
            return OpenResult::Unreadable;
        }
    }

    std::string mode;
#ifdef __EMSCRIPTEN__
    // The browser's file system has no shared memory for a write-ahead log, and its files reach
    // IndexedDB only as whole files: a rollback journal, deleted by each commit, leaves one file to keep.
    if ((rc = run("PRAGMA journal_mode=DELETE", &mode)) != SQLITE_OK) return classify(rc);
    if (mode != "delete") Log::Warn("prefs: " + m_path + " runs in journal mode " + mode);
#else
    // WAL with synchronous=NORMAL: a commit is in the log once it returns, which survives the process
    // being killed; only power loss can drop the last commits.
    if ((rc = run("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return classify(rc);
    if (mode != "wal") Log::Warn("prefs: " + m_path + " runs in journal mode " + mode);
    if ((rc = run("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return classify(rc);
#endif
    if ((rc = run("CREATE TABLE IF NOT EXISTS prefs("
                  "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID")) != SQLITE_OK)
        return classify(rc);

    std::vector<std::string> skipped;
    rc = ReadRows(m_db, values, skipped);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(m_db);
        return classify(rc);
    }
    ReportSkipped(skipped, m_path);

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
            return OpenResult::Failed;
        }
    }
    return OpenResult::Ok;
}

bool PreferenceFile::Step(sqlite3_stmt* statement, std::string& error) {
    int rc = sqlite3_step(statement);
    bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok && error.empty()) error = sqlite3_errmsg(m_db);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

bool PreferenceFile::Write(bool clearAll, const std::vector<Change>& changes, std::string& error) {
    error.clear();
    if (!m_db) {
        error = "not open";
        return false;
    }
    if (!Step(m_begin, error)) return false;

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
                sqlite3_bind_double(s, 3, *f);
            } else {
                const std::string& text = std::get<std::string>(*value);
                sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        ok = Step(s, error);
    }
    if (ok) ok = Step(m_commit, error);
    if (!ok) {
        std::string ignored = "x";
        if (!sqlite3_get_autocommit(m_db)) Step(m_rollback, ignored);
    }
    return ok;
}

} // namespace engine
