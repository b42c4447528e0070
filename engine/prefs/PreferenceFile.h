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

// The SQLite file behind a PreferenceStore: loads every value at open and writes batches of changes in
// one transaction. Keys and values only ever travel as bound parameters.
class PreferenceFile {
public:
    // A change is a key with its new value, or with nullptr for a deletion.
    using Change = std::pair<const std::string*, const PreferenceValue*>;

    // Opens or creates the file and fills values from it. A file that is not a readable store is moved
    // aside and replaced by a fresh one. Null (with a log line) when no file can be used at all.
    static std::unique_ptr<PreferenceFile> Open(const std::string& path,
                                                std::unordered_map<std::string, PreferenceValue>& values);
    ~PreferenceFile();
    PreferenceFile(const PreferenceFile&) = delete;
    PreferenceFile& operator=(const PreferenceFile&) = delete;

    // One transaction: optionally clear everything first, then apply the changes. On failure nothing
    // is applied and error says why.
    bool Write(bool clearAll, const std::vector<Change>& changes, std::string& error);

    const std::string& Path() const { return m_path; }

private:
    enum class OpenResult { Ok, Unreadable, Failed };

    explicit PreferenceFile(std::string path) : m_path(std::move(path)) {}
    OpenResult TryOpen(std::unordered_map<std::string, PreferenceValue>& values, std::string& error);
    void Close();
    bool Step(sqlite3_stmt* statement, std::string& error);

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
