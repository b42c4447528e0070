#include "engine/core/WorldState.h"

#include "engine/core/World.h"

namespace engine {

WorldState::WorldState() {
    s_epoch.fetch_add(1, std::memory_order_acq_rel);
}

WorldState::~WorldState() {
    Clear();
    s_epoch.fetch_add(1, std::memory_order_acq_rel);
}

WorldState& WorldState::Current() {
    if (World* w = World::Current()) return w->State();
    return Detached();
}

namespace {
// Never freed: a tool's singletons may be reached from static destructors.
std::atomic<WorldState*> g_detached{nullptr};
} // namespace

WorldState& WorldState::Detached() {
    if (WorldState* d = g_detached.load(std::memory_order_acquire)) return *d;
    static WorldState* first = new WorldState;
    WorldState* expected = nullptr;
    g_detached.compare_exchange_strong(expected, first);
    return *g_detached.load(std::memory_order_acquire);
}

WorldState::ScopedDetached::ScopedDetached()
    : m_own(std::make_unique<WorldState>()), m_previous(&Detached()) {
    g_detached.store(m_own.get(), std::memory_order_release);
    s_epoch.fetch_add(1, std::memory_order_acq_rel);
}

WorldState::ScopedDetached::~ScopedDetached() {
    m_own->Clear();
    g_detached.store(m_previous, std::memory_order_release);
    s_epoch.fetch_add(1, std::memory_order_acq_rel);
}

void WorldState::TakeOver(WorldState& other) {
    if (&other == this) return;
    std::scoped_lock lock(m_mutex, other.m_mutex);
    for (Slot& slot : other.m_slots) {
        if (m_index.count(slot.key)) {
            slot.destroy(slot.ptr);
            continue;
        }
        m_index.emplace(slot.key, m_slots.size());
        m_slots.push_back(slot);
    }
    other.m_slots.clear();
    other.m_index.clear();
    s_epoch.fetch_add(1, std::memory_order_acq_rel);
}

void WorldState::Clear(Lifetime upTo) {
    // One entry at a time, out of the store before it is freed: a destructor that reaches for another
    // entry (or its own) makes a fresh one, which goes in a later turn of this loop.
    for (;;) {
        Slot slot;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_slots.end();
            while (it != m_slots.begin() && !(upTo == Lifetime::AfterObjects || (it - 1)->life == upTo))
                --it;
            if (it == m_slots.begin()) return;
            --it;
            slot = *it;
            m_slots.erase(it);
            m_index.clear();
            for (size_t i = 0; i < m_slots.size(); ++i)
                m_index.emplace(m_slots[i].key, i);
            s_epoch.fetch_add(1, std::memory_order_acq_rel);
        }
        slot.destroy(slot.ptr);
    }
}

size_t WorldState::Size() const {
    std::lock_guard lock(m_mutex);
    return m_slots.size();
}

} // namespace engine
