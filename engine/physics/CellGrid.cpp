/*
 * Keeps id lists per cell in a hash table with linear probing, the list nodes sitting in one
 * vector and linked by index. Add takes a node from the free list before growing the vector, and
 * Remove puts it back there and erases the cell once its list is empty. Adding the same id to a
 * cell twice stores it twice.
 */
#include "engine/physics/CellGrid.h"

#include <utility>

namespace engine {

void CellGrid::Reserve(size_t cells) {
    size_t want = 16;
    // Keeps the table at most three quarters full: 100 cells need 256 slots, since 128 * 3 = 384
    // is below 400.
    while (want * 3 < cells * 4)
        want *= 2;
    if (want > m_slots.size()) Grow(want);
}

void CellGrid::Clear() {
    m_slots.clear();
    m_nodes.clear();
    m_freeNodes = kNone;
    m_used = 0;
}

void CellGrid::Grow(size_t slots) {
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(slots));
    for (const Slot& s : old)
        if (s.used) m_slots[Find(s.key)] = s;
}

void CellGrid::Add(int32_t x, int32_t z, uint32_t id) {
    // Grows before Find, whose probe needs an empty slot to stop at. With 16 slots and 12 used, 13
    // * 4 = 52 exceeds 48, so the table doubles.
    if ((m_used + 1) * 4 > m_slots.size() * 3) Grow(m_slots.empty() ? 16 : m_slots.size() * 2);
    const uint64_t key = Key(x, z);
    size_t s = Find(key);
    if (!m_slots[s].used) {
        m_slots[s] = {key, kNone, true};
        ++m_used;
    }
    uint32_t n;
    if (m_freeNodes != kNone) {
        n = m_freeNodes;
        m_freeNodes = m_nodes[n].next;
    } else {
        n = static_cast<uint32_t>(m_nodes.size());
        m_nodes.push_back({});
    }
    m_nodes[n] = {id, m_slots[s].head};
    m_slots[s].head = n;
}

bool CellGrid::Remove(int32_t x, int32_t z, uint32_t id) {
    if (m_slots.empty()) return false;
    size_t s = Find(Key(x, z));
    if (!m_slots[s].used) return false;
    // Walking by the address of the link lets the head and a later node be unlinked the same way.
    for (uint32_t* link = &m_slots[s].head; *link != kNone; link = &m_nodes[*link].next) {
        uint32_t n = *link;
        if (m_nodes[n].id != id) continue;
        *link = m_nodes[n].next;
        m_nodes[n].next = m_freeNodes;
        m_freeNodes = n;
        if (m_slots[s].head == kNone) EraseSlot(s);
        return true;
    }
    return false;
}

void CellGrid::EraseSlot(size_t hole) {
    // Backward-shift deletion keeps every probe run unbroken without tombstones.
    const size_t mask = m_slots.size() - 1;
    for (size_t j = (hole + 1) & mask; m_slots[j].used; j = (j + 1) & mask) {
        size_t home = Mix(m_slots[j].key) & mask;
        // The entry at j may move into the hole unless its home lies cyclically in (hole, j].
        bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (stays) continue;
        m_slots[hole] = m_slots[j];
        hole = j;
    }
    m_slots[hole] = Slot{};
    --m_used;
}

} // namespace engine
