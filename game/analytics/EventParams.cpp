/*
 * Holds typed properties in a small vector and renders them as text or JSON. Lookups scan the
 * entries in order, and the constructor adds through Set, so keys stay unique: a repeated key
 * keeps its first position and takes the last value.
 */
#include "game/analytics/EventParams.h"

#include <charconv>

#include <nlohmann/json.hpp>

namespace TernGames {

EventParams::EventParams(std::initializer_list<std::pair<std::string, EventValue>> entries) {
    for (auto& [k, v] : entries)
        Set(k, v);
}

bool EventParams::Has(const std::string& key) const {
    return Get(key) != nullptr;
}

// The pointer refers into the vector, so a later Set that appends may invalidate it.
const EventValue* EventParams::Get(const std::string& key) const {
    for (auto& [k, v] : m_entries)
        if (k == key) return &v;
    return nullptr;
}

void EventParams::Set(const std::string& key, EventValue value) {
    for (auto& [k, v] : m_entries)
        if (k == key) {
            v = std::move(value);
            return;
        }
    m_entries.emplace_back(key, std::move(value));
}

std::string EventParams::Text(const EventValue& value) {
    return std::visit(
        [](auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // Handled apart from the numbers because to_chars does not accept bool.
            if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else {
                char buf[64];
                auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
                return ec == std::errc() ? std::string(buf, p) : std::string();
            }
        },
        value);
}

std::string EventParams::Dump() const {
    // Starts as an object so that an empty map prints {} rather than null. The JSON object sorts
    // its keys, so insertion order is not kept here.
    nlohmann::json j = nlohmann::json::object();
    // By name rather than a structured binding: clang before 16 cannot capture one in a lambda.
    for (const auto& entry : m_entries)
        std::visit([&](const auto& x) { j[entry.first] = x; }, entry.second);
    return j.dump();
}

} // namespace TernGames
