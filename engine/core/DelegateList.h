#pragma once
#include <cstdint>
#include <iterator>
#include <limits>
#include <list>
#include <utility>

#include "engine/core/Delegate.h"

namespace engine {

// An ordered list of delegates called over a snapshot: entries added or removed during a call take effect
// from the next call, nested calls included. Dead entries (destroyed owners) are skipped and dropped.
template <class... A> class DelegateList {
public:
    using Fn = Delegate<void(A...)>;

    void Add(Fn fn) {
        if (!fn) return;
        m_entries.push_back({std::move(fn), m_serial, kLive});
    }

    // Removes the last equal entry; false when there is none.
    bool Remove(const Fn& fn) {
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            Entry& e = *it;
            if (e.removed == kLive && e.fn == fn) {
                e.removed = m_serial;
                Compact();
                return true;
            }
        }
        return false;
    }

    bool Contains(const Fn& fn) const {
        for (auto& e : m_entries)
            if (e.removed == kLive && e.fn == fn) return true;
        return false;
    }

    void Clear() {
        for (auto& e : m_entries)
            if (e.removed == kLive) e.removed = m_serial;
        Compact();
    }

    size_t Count() const {
        size_t n = 0;
        for (auto& e : m_entries)
            if (e.removed == kLive && e.fn.IsAlive()) ++n;
        return n;
    }
    bool Empty() const { return Count() == 0; }
    // Entries held, those of destroyed owners not yet dropped included: what the list costs.
    size_t StoredCount() const { return m_entries.size(); }

    void Invoke(A... args) {
        const uint64_t call = ++m_serial;
        ++m_depth;
        // Appends during the call go after the last entry seen here, and list entries never move, so each
        // runs in place. Nothing is erased while a call is under way.
        if (!m_entries.empty()) {
            const auto last = std::prev(m_entries.end());
            for (auto it = m_entries.begin();; ++it) {
                Entry& e = *it;
                if (e.added < call && (e.removed == kLive || e.removed >= call) && e.fn.IsAlive()) e.fn(args...);
                if (it == last) break;
            }
        }
        --m_depth;
        Compact();
    }
    void operator()(A... args) { Invoke(std::forward<A>(args)...); }

private:
    static constexpr uint64_t kLive = std::numeric_limits<uint64_t>::max();
    struct Entry {
        Fn fn;
        uint64_t added;   // serial of the last call started before the add
        uint64_t removed; // serial current at removal, kLive while present
    };

    void Compact() {
        if (m_depth > 0) return;
        std::erase_if(m_entries, [](const Entry& e) { return e.removed != kLive || !e.fn.IsAlive(); });
    }

    // A list: an empty one costs no allocation, and appends never move the entry being called.
    std::list<Entry> m_entries;
    uint64_t m_serial = 0;
    int m_depth = 0;
};

} // namespace engine
