#pragma once
#include <any>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/DelegateList.h"

namespace engine {

// Named messages with an optional argument. Listeners bound to a component are dropped with it; adding or
// removing listeners during a send takes effect from the next send.
class MessageBus {
public:
    using Listener = Delegate<void(const std::any&)>;

    void AddListener(std::string_view message, Listener listener);
    void RemoveListener(std::string_view message, const Listener& listener);
    void Send(std::string_view message, const std::any& arg = {});
    size_t ListenerCount(std::string_view message) const;
    // Every entry held for every message, listeners of destroyed owners not yet dropped included.
    size_t StoredListenerCount() const;
    void Clear() { m_lists.clear(); }

private:
    std::unordered_map<std::string, DelegateList<const std::any&>> m_lists;
};

} // namespace engine
