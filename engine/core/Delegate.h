#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

template <class Sig> class Delegate;

// A callable with an identity. Delegates bound to the same (owner, operation) compare equal, so lists can
// remove "the last equal entry". Bound to an engine Object, a delegate goes dead when that object is
// destroyed and is then skipped, so a destroyed component's registrations never run.
template <class R, class... A> class Delegate<R(A...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // A plain callable: equal only to its own copies.
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, A...> &&
                                                !std::is_same_v<std::decay_t<F>, Delegate>>>
    Delegate(F&& f) : m_fn(std::forward<F>(f)), m_id(NextId()) {}

    // owner->method(args...)
    template <class T, class M> static Delegate Bind(T* owner, M method) {
        static_assert(std::is_member_function_pointer_v<M>);
        Delegate d;
        if (!owner) return d;
        d.m_fn = [owner, method](A... args) -> R { return (owner->*method)(std::forward<A>(args)...); };
        d.m_owner = owner;
        static_assert(sizeof(M) <= sizeof(d.m_method));
        std::memcpy(d.m_method.data(), &method, sizeof(M));
        d.Track(owner);
        return d;
    }

    // A callable that belongs to owner: it dies with the owner, and is equal only to its own copies.
    template <class T, class F> static Delegate Owned(T* owner, F&& f) {
        Delegate d(std::forward<F>(f));
        d.m_owner = owner;
        d.Track(owner);
        return d;
    }

    // A free function: equal to every delegate of the same function.
    static Delegate Function(R (*fn)(A...)) {
        Delegate d;
        d.m_fn = fn;
        std::memcpy(d.m_method.data(), &fn, sizeof(fn));
        return d;
    }

    explicit operator bool() const { return static_cast<bool>(m_fn) && IsAlive(); }
    bool IsAlive() const { return !m_tracked || !m_life.expired(); }
    const void* Owner() const { return m_owner; }

    R operator()(A... args) const {
        if constexpr (std::is_void_v<R>) {
            if (*this) m_fn(std::forward<A>(args)...);
        } else {
            if (*this) return m_fn(std::forward<A>(args)...);
            return R{};
        }
    }

    bool operator==(const Delegate& o) const {
        if (!m_fn || !o.m_fn) return !m_fn && !o.m_fn;
        return m_owner == o.m_owner && m_method == o.m_method && m_id == o.m_id;
    }

private:
    template <class T> void Track(T* owner) {
        if constexpr (std::is_base_of_v<Object, T>) {
            m_life = static_cast<const Object*>(owner)->LifeToken();
            m_tracked = true;
        }
    }
    static uint64_t NextId() {
        static std::atomic<uint64_t> next{1};
        return next++;
    }

    std::function<R(A...)> m_fn;
    const void* m_owner = nullptr;
    std::array<unsigned char, 16> m_method{};
    uint64_t m_id = 0;
    std::weak_ptr<void> m_life;
    bool m_tracked = false;
};

using Action = Delegate<void()>;

} // namespace engine
