/*
 * Pairs a raw pointer with the target's life token and checks the token on each access, so a
 * handle never keeps its target alive.
 */
#pragma once
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// Weak handle to a scene object or component: reads as empty once its target is destroyed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    // Takes over the other handle's token instead of asking the target, which may be gone.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_ptr(other.m_ptr), m_life(other.m_life) {}

    void Reset(T* target = nullptr) {
        m_ptr = target;
        m_life = target ? static_cast<const Object*>(target)->LifeToken() : std::weak_ptr<void>();
    }

    T* Get() const { return m_ptr && !m_life.expired() ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsEmpty() const { return Get() == nullptr; }

    // Compares live targets, so two handles whose targets are gone are equal, and equal to an
    // empty one.
    template <class U> bool operator==(const Ref<U>& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    template <class U> friend class Ref;
    T* m_ptr = nullptr;
    std::weak_ptr<void> m_life;
};

} // namespace engine
