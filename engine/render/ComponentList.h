#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// A component's place in its ComponentList. Copies (template prototypes cloned into instances) start
// outside any list.
struct ListSlot {
    int32_t value = -1;
    ListSlot() = default;
    ListSlot(const ListSlot&) {}
    ListSlot& operator=(const ListSlot&) { return *this; }
};

// The live (enabled and active) components of one kind, so the renderer walks them without searching the
// scene. Components add themselves in OnEnable and remove themselves in OnDisable; removal swaps the last
// entry into the hole, so both are O(1). T keeps its own slot in a ListSlot `m_listSlot`, and removes
// itself in its destructor too, so the list never holds a destroyed component.
template <class T> class ComponentList {
public:
    static ComponentList& Instance() {
        static ComponentList list;
        return list;
    }
    void Add(T* c) {
        if (c->m_listSlot.value >= 0) return;
        c->m_listSlot.value = static_cast<int32_t>(m_items.size());
        m_items.push_back(c);
    }
    void Remove(T* c) {
        const int32_t slot = c->m_listSlot.value;
        if (slot < 0) return;
        T* last = m_items.back();
        m_items[static_cast<size_t>(slot)] = last;
        last->m_listSlot.value = slot;
        m_items.pop_back();
        c->m_listSlot.value = -1;
    }
    const std::vector<T*>& Items() const { return m_items; }

private:
    std::vector<T*> m_items;
};

} // namespace engine
