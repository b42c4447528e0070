#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

using PreferenceValue = std::variant<int, float, std::string>;

// What opening a store's file came to, for telling the player: a damaged file is never replaced quietly.
struct PreferenceOpenReport {
    enum class Outcome {
        Opened,        // the file (or a new one) is in use
        Restored,      // the file was damaged: moved aside, and the last good copy put in its place
        StartedAfresh, // the file was damaged and no good copy was found: moved aside, a fresh store started
        ReadOnly,      // the stored values were read but nothing will be kept
        InMemory,      // no file could be used: values live in memory only
    };
    Outcome outcome = Outcome::Opened;
    std::string reason;   // what was wrong with the file, or why it cannot be used
    std::string aside;    // Restored, StartedAfresh: where the damaged file now is
    std::string copyTime; // Restored: when the copy was taken (local time, "2027-01-04 03:10")
};

// The SQLite file behind a PreferenceStore: loads every value at open and writes batches of changes in
// one transaction. Keys and values only ever travel as bound parameters.
class PreferenceFile {
public:
    // A change is a key with its new value, or with nullptr for a deletion.
    using Change = std::pair<const std::string*, const PreferenceValue*>;

    // Opens or creates the file and fills values from it. A file that is not a readable store is moved
    // aside and replaced by a fresh one. Null (with a log line) when no file can be used at all.
    static std::unique_ptr<PreferenceFile> Open(const std::string& path,
                                                std::unordered_map<std::string, PreferenceValue>& values,
                                                PreferenceOpenReport* report = nullptr);

    enum class ReadResult { Ok, Missing, Damaged, CannotRead };
    // The stored values without changing anything: no file is created, moved or written. Damaged when
    // the file is not a sound store (error says why).
    static ReadResult ReadOnly(const std::string& path, std::unordered_map<std::string, PreferenceValue>& values,
                               std::string& error);

    // Where the last good copies are kept, newest first.
    static std::string CopyPath(const std::string& path, int generation);
    ~PreferenceFile();
    PreferenceFile(const PreferenceFile&) = delete;
    PreferenceFile& operator=(const PreferenceFile&) = delete;

    // One transaction: optionally clear everything first, then apply the changes. On failure nothing
    // is applied and error says why.
    // With wait false the write never waits for another program's lock: busy says it was locked, and
    // nothing was applied.
    bool Write(bool clearAll, const std::vector<Change>& changes, std::string& error, bool wait = true,
               bool* busy = nullptr);
    // Copies the store, as committed, to the newest last-good copy; the one before becomes the older.
    bool Backup(std::string& error);

    const std::string& Path() const { return m_path; }

private:
    enum class OpenResult { Ok, Unreadable, Failed };

    explicit PreferenceFile(std::string path) : m_path(std::move(path)) {}
    OpenResult TryOpen(std::unordered_map<std::string, PreferenceValue>& values, std::string& error);
    void Close();
    bool Step(sqlite3_stmt* statement, std::string& error, bool* busy = nullptr);

    // How long opening, and the commit at quit, wait for another program's lock.
    static constexpr int kWaitMs = 2000;

    std::string m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
    sqlite3_stmt* m_clear = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
};

} // namespace engine
