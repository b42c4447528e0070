#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Lists of ids by (x, z) cell for the contact broadphase: an open-addressing table of cells whose lists
// live in one node pool, so filling and emptying cells does not allocate once the pool has grown.
class CellGrid {
public:
    void Add(int32_t x, int32_t z, uint32_t id);
    // False when the id is not in the cell.
    bool Remove(int32_t x, int32_t z, uint32_t id);
    template <class F> void ForEach(int32_t x, int32_t z, F&& f) const {
        if (m_slots.empty()) return;
        size_t s = Find(Key(x, z));
        if (!m_slots[s].used) return;
        for (uint32_t n = m_slots[s].head; n != kNone; n = m_nodes[n].next)
            f(m_nodes[n].id);
    }
    // Cells holding at least one id.
    size_t CellCount() const { return m_used; }
    void Reserve(size_t cells);
    void Clear();

private:
    static constexpr uint32_t kNone = 0xffffffffu;
    struct Slot {
        uint64_t key = 0;
        uint32_t head = kNone;
        bool used = false;
    };
    struct Node {
        uint32_t id;
        uint32_t next;
    };

    static uint64_t Key(int32_t x, int32_t z) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    }
    static uint64_t Mix(uint64_t k) {
        k ^= k >> 30;
        k *= 0xbf58476d1ce4e5b9ull;
        k ^= k >> 27;
        k *= 0x94d049bb133111ebull;
        return k ^ (k >> 31);
    }
    // The slot holding the key, or the empty slot where it would go.
    size_t Find(uint64_t key) const {
        const size_t mask = m_slots.size() - 1;
        size_t s = Mix(key) & mask;
        while (m_slots[s].used && m_slots[s].key != key)
            s = (s + 1) & mask;
        return s;
    }
    void Grow(size_t slots);
    void EraseSlot(size_t s);

    std::vector<Slot> m_slots; // a power of two long, at most three quarters used
    std::vector<Node> m_nodes;
    uint32_t m_freeNodes = kNone;
    size_t m_used = 0;
};

} // namespace engine
