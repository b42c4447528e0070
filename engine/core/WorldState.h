#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// The game's mutable state (its singletons and the few statics they need), held by the outermost live
// world: it goes with that world, a nested world reads its parent's, and a new world starts clean.
//
// With no world (tools, set-up before the first world) the state lives in one detached store. A tool
// that never makes a world keeps it until the process ends, so nothing is freed under a caller. The next
// outermost world takes it over: what was set up before a world starts (hooks, loaders, the log level)
// is that world's, and goes with it.
class WorldState {
public:
    WorldState();
    ~WorldState();
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;

    // The store the game reads now: the outermost live world's, else the detached one.
    static WorldState& Current();
    // Changes whenever a store is made or gone or loses an entry, so a cached entry knows it is stale.
    static uint64_t Epoch() { return s_epoch.load(std::memory_order_acquire); }

    // Entries that point at the world's objects (a scene singleton) stay until the objects are gone;
    // the rest go before, while what they point at still lives.
    enum class Lifetime { BeforeObjects, AfterObjects };

    // The entry for key, made by make() on first use; it stays put until the store is cleared.
    template <class V, class Make> V& Get(const void* key, Make&& make, Lifetime life = Lifetime::BeforeObjects) {
        std::lock_guard lock(m_mutex);
        if (auto it = m_index.find(key); it != m_index.end()) return *static_cast<V*>(m_slots[it->second].ptr);
        V* made = make();
        m_index.emplace(key, m_slots.size());
        m_slots.push_back({key, made, [](void* p) { delete static_cast<V*>(p); }, life});
        return *made;
    }
    // Get, with the last entry found kept per thread and value type until any store changes: for entries
    // read many times a frame.
    template <class V, class Make> V& Cached(const void* key, Make&& make, Lifetime life = Lifetime::BeforeObjects) {
        struct Last {
            const WorldState* store = nullptr;
            uint64_t epoch = 0;
            const void* key = nullptr;
            V* entry = nullptr;
        };
        static thread_local Last last;
        const uint64_t epoch = Epoch();
        if (last.entry && last.store == this && last.epoch == epoch && last.key == key) return *last.entry;
        V& entry = Get<V>(key, std::forward<Make>(make), life);
        last = {this, epoch, key, &entry};
        return entry;
    }
    template <class V> V& Get(const void* key) {
        return Get<V>(key, [] { return new V(); });
    }

    // Moves every entry of other into this store (an entry already here wins).
    void TakeOver(WorldState& other);
    static WorldState& Detached();

    // A detached store of its own while it lives (what set-up outside any world touches), freed at its
    // end, when the one before it comes back: for a harness that runs many unrelated starts in turn.
    class ScopedDetached {
    public:
        ScopedDetached();
        ~ScopedDetached();
        ScopedDetached(const ScopedDetached&) = delete;
        ScopedDetached& operator=(const ScopedDetached&) = delete;

    private:
        std::unique_ptr<WorldState> m_own;
        WorldState* m_previous;
    };

    // Frees the entries (only those freed before the objects, or all), newest first; an entry made while
    // another is freed goes in the same call.
    void Clear(Lifetime upTo = Lifetime::AfterObjects);
    size_t Size() const;

private:
    struct Slot {
        const void* key;
        void* ptr;
        void (*destroy)(void*);
        Lifetime life;
    };
    static inline std::atomic<uint64_t> s_epoch{1};
    mutable std::recursive_mutex m_mutex;
    std::vector<Slot> m_slots;
    std::unordered_map<const void*, size_t> m_index;
};

// A static whose value belongs to the current store: `static WorldLocal<int> s_level{3};` reads and
// writes this world's copy, first made from the initial value.
template <class V> class WorldLocal {
public:
    WorldLocal() = default;
    explicit WorldLocal(V initial) : m_initial(std::move(initial)) {}
    WorldLocal(const WorldLocal&) = delete;
    WorldLocal& operator=(const WorldLocal&) = delete;

    V& Get() const {
        // By reference: a V that cannot be copied never reads the initial value, and clang warns of an
        // unused `this` capture.
        return WorldState::Current().Cached<V>(this, [&] {
            if constexpr (std::is_copy_constructible_v<V>)
                if (m_initial) return new V(*m_initial);
            return new V();
        });
    }
    V& operator*() const { return Get(); }
    V* operator->() const { return &Get(); }
    template <class U> WorldLocal& operator=(U&& value) {
        Get() = std::forward<U>(value);
        return *this;
    }
    operator V&() const { return Get(); }
    explicit operator bool() const
        requires(!std::is_same_v<V, bool>)
    {
        return static_cast<bool>(Get());
    }
    template <class... A> decltype(auto) operator()(A&&... args) const { return Get()(std::forward<A>(args)...); }

private:
    std::optional<V> m_initial;
};

} // namespace engine
