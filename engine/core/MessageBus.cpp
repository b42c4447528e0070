#include "engine/core/MessageBus.h"

namespace engine {

void MessageBus::AddListener(std::string_view message, Listener listener) {
    m_lists[std::string(message)].Add(std::move(listener));
}

void MessageBus::RemoveListener(std::string_view message, const Listener& listener) {
    auto it = m_lists.find(std::string(message));
    if (it != m_lists.end()) it->second.Remove(listener);
}

void MessageBus::Send(std::string_view message, const std::any& arg) {
    auto it = m_lists.find(std::string(message));
    // The map never erases entries, so the list outlives a send that adds listeners for other messages.
    if (it != m_lists.end()) it->second.Invoke(arg);
}

size_t MessageBus::ListenerCount(std::string_view message) const {
    auto it = m_lists.find(std::string(message));
    return it == m_lists.end() ? 0 : it->second.Count();
}

size_t MessageBus::StoredListenerCount() const {
    size_t n = 0;
    for (const auto& [name, list] : m_lists) n += list.StoredCount();
    return n;
}

} // namespace engine
