#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace TernGames {

// A property value as the fan-out path types it; the type decides how the cloud service receives it.
using EventValue = std::variant<bool, int32_t, int64_t, float, double, std::string>;

// A property map that keeps its entries in the order they were added.
class EventParams {
public:
    EventParams() = default;
    EventParams(std::initializer_list<std::pair<std::string, EventValue>> entries);

    bool Has(const std::string& key) const;
    const EventValue* Get(const std::string& key) const;
    // Replaces the value of an existing key in place, else appends.
    void Set(const std::string& key, EventValue value);
    size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    // The value's text: "true"/"false", decimal integers, the shortest text that reads back the same
    // float or double, or the text itself.
    static std::string Text(const EventValue& value);
    // As JSON, for the debug log.
    std::string Dump() const;

private:
    std::vector<std::pair<std::string, EventValue>> m_entries;
};

} // namespace TernGames
