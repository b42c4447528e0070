#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <string>

#include "engine/core/BlockPool.h"

namespace engine {

// Base of everything that lives in a scene (objects and components). The life token is what weak handles
// and bound delegates watch: it expires the moment the object is really destroyed.
class Object {
public:
    Object() = default;
    // Copies (template prototypes cloned into instances) get a life of their own.
    Object(const Object& other) : m_name(other.m_name) {}
    Object& operator=(const Object& other) {
        m_name = other.m_name;
        return *this;
    }
    virtual ~Object() = default;

    // Objects and components come from the block pool: a road's thousands of pieces are made and freed
    // without a trip to the general heap each.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { BlockPool::Free(p, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        ::operator delete(p, size, align);
    }

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // Created on first use: most objects never hand out a handle.
    std::weak_ptr<void> LifeToken() const {
        if (!m_life) m_life = std::allocate_shared<char>(BlockAllocator<char>(), 0);
        return m_life;
    }

protected:
    // Called when the object is really destroyed: every handle and bound delegate reads as gone from now on.
    void EndLife() { m_life.reset(); }

    std::string m_name;

private:
    mutable std::shared_ptr<char> m_life;
};

} // namespace engine
