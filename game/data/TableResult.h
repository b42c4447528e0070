#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TernGames {

// Missing: no text, or fewer than three lines; the caller decides what an absent table means.
// Failed: a cell did not convert (or a grid line overflowed); the whole table is rejected.
enum class TableStatus { Ok, Missing, Failed };

// What the table reader hands back instead of throwing: a value, or why there is none.
template <class V> class TableResult {
public:
    static TableResult Ok(V value) { return TableResult(TableStatus::Ok, std::move(value), {}); }
    static TableResult Missing() { return TableResult(TableStatus::Missing, V{}, {}); }
    static TableResult Failed(std::string message) {
        return TableResult(TableStatus::Failed, V{}, std::move(message));
    }

    TableStatus Status() const { return m_status; }
    bool IsOk() const { return m_status == TableStatus::Ok; }
    explicit operator bool() const { return IsOk(); }

    const V& Value() const& { return m_value; }
    V& Value() & { return m_value; }
    V&& Value() && { return std::move(m_value); }
    const V* operator->() const { return &m_value; }
    const std::string& Error() const { return m_error; }

private:
    TableResult(TableStatus status, V value, std::string error)
        : m_status(status), m_value(std::move(value)), m_error(std::move(error)) {}

    TableStatus m_status;
    V m_value;
    std::string m_error;
};

// Parsed records share ownership: the pieces of a level and the managers' lookups keep a record alive for
// as long as they refer to it. Extra slots requested by the value form are null.
template <class T> using TableRecords = std::vector<std::shared_ptr<T>>;

} // namespace TernGames
