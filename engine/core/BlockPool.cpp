#include "engine/core/BlockPool.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TT_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define TT_POOL_BYPASS 1
#endif
#endif

namespace engine {
namespace {
constexpr std::size_t kClasses = BlockPool::kLargest / BlockPool::kGranule + 1;
constexpr std::size_t kRegion = 256 * 1024; // also its alignment: a block finds its region by masking

struct FreeBlock {
    FreeBlock* next;
};

struct Region {
    uint64_t owner;               // the thread that hands out its blocks
    char* bump;                   // next never-used byte
    char* end;
    uint32_t live;                // blocks out, as the owner counts them
    std::atomic<uint32_t> remote; // of those, given back on other threads
    Region* next;                 // the owner's other regions
    FreeBlock* free[kClasses];

    // Rounded up to the granule, so the first block is aligned with 32-bit pointers as with 64-bit ones.
    static constexpr std::size_t kHeader =
        (48 + kClasses * sizeof(FreeBlock*) + 8 + BlockPool::kGranule - 1) / BlockPool::kGranule * BlockPool::kGranule;
    char* Start() { return reinterpret_cast<char*>(this) + kHeader; }
    bool Fits(std::size_t bytes) const { return static_cast<std::size_t>(end - bump) >= bytes; }
    // Every block back (some perhaps from other threads): it is laid out afresh from its start.
    void ResetIfEmpty() {
        if (live != remote.load(std::memory_order_acquire) || bump == Start()) return;
        std::memset(free, 0, sizeof free);
        bump = Start();
        live = 0;
        remote.store(0, std::memory_order_relaxed);
    }
};
static_assert(Region::kHeader % BlockPool::kGranule == 0 && sizeof(Region) <= Region::kHeader);

// Every region stays reachable from here (its thread may be gone while its blocks live on).
struct Registry {
    std::mutex mutex;
    std::vector<Region*> regions;
};
Registry& registry() {
    static Registry* r = new Registry; // never destroyed: blocks may be freed during static destruction
    return *r;
}

#ifndef TT_POOL_BYPASS // the sanitizer builds hand every block to the heap
// Zero-initialised and trivially destructible: reaching it costs no guard.
struct Heap {
    uint64_t id; // 0 until the thread first allocates
    Region* current;
    Region* others;
};
constinit thread_local Heap t_heap{};
std::atomic<uint64_t> g_nextHeap{1};

Region* NewRegion(Heap& h) {
    void* raw = ::operator new(kRegion, std::align_val_t(kRegion));
    Region* r = new (raw) Region{};
    r->owner = h.id;
    r->bump = r->Start();
    r->end = static_cast<char*>(raw) + kRegion;
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    reg.regions.push_back(r);
    return r;
}

Region* RegionOf(void* p) {
    return reinterpret_cast<Region*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kRegion} - 1));
}

constexpr std::size_t ClassOf(std::size_t size) {
    return size == 0 ? 1 : (size + BlockPool::kGranule - 1) / BlockPool::kGranule;
}

void* Take(Region* r, std::size_t c, std::size_t bytes) {
    ++r->live;
    if (FreeBlock* b = r->free[c]) {
        r->free[c] = b->next;
        return b;
    }
    void* p = r->bump;
    r->bump += bytes;
    return p;
}

// The current region has no block of this size: move to another that has unused space (it serves every
// size), else one with a freed block of this size, else a new one. Rare (once a region's worth), and a
// thread has few regions, so they are simply walked.
[[gnu::noinline]] void* AllocateSlow(Heap& h, std::size_t c, std::size_t bytes) {
    if (h.id == 0) h.id = g_nextHeap.fetch_add(1, std::memory_order_relaxed);
    Region** pick = nullptr;
    for (Region** link = &h.others; *link; link = &(*link)->next) {
        Region* r = *link;
        r->ResetIfEmpty();
        if (r->Fits(bytes)) {
            pick = link;
            break;
        }
        if (!pick && r->free[c]) pick = link;
    }
    Region* next;
    if (pick) {
        next = *pick;
        *pick = next->next;
    } else {
        next = NewRegion(h);
    }
    if (Region* old = h.current) {
        old->next = h.others;
        h.others = old;
    }
    next->next = nullptr;
    h.current = next;
    return Take(next, c, bytes);
}
#endif
} // namespace

bool BlockPool::Pooled() {
#ifdef TT_POOL_BYPASS
    return false;
#else
    return true;
#endif
}

void* BlockPool::Allocate(std::size_t size) {
#ifdef TT_POOL_BYPASS
    return ::operator new(size);
#else
    if (size > kLargest) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    const std::size_t bytes = c * kGranule;
    Heap& h = t_heap;
    if (Region* r = h.current; r && (r->free[c] || r->Fits(bytes))) return Take(r, c, bytes);
    return AllocateSlow(h, c, bytes);
#endif
}

void BlockPool::Free(void* p, std::size_t size) noexcept {
    if (!p) return;
#ifdef TT_POOL_BYPASS
    ::operator delete(p, size);
#else
    if (size > kLargest) {
        ::operator delete(p, size);
        return;
    }
    Region* r = RegionOf(p);
    Heap& h = t_heap;
    if (h.id == 0 || r->owner != h.id) {
        r->remote.fetch_add(1, std::memory_order_release);
        return;
    }
    const std::size_t c = ClassOf(size);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = r->free[c];
    r->free[c] = b;
    --r->live;
    r->ResetIfEmpty();
#endif
}

std::size_t BlockPool::RegionCount() {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    return reg.regions.size();
}

} // namespace engine
