#pragma once
#include <cstddef>
#include <new>

namespace engine {

// Memory for scene objects, components and their life tokens: small blocks handed out in creation order
// from large regions. A region whose blocks have all come back starts over from its beginning, so a level
// built after the last one was torn down is laid out in order again, rather than picked block by block
// from cold free lists (slower than the general heap). Freed blocks are reused within their region
// meanwhile. Each thread has its own regions (no locks); a block freed on another thread counts as back
// but is not reused until its region empties. Regions stay with the process: the pool holds the most
// objects alive at once, no more. Sanitizer builds use the general heap, so use-after-free stays visible.
class BlockPool {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kLargest = 1024; // bigger blocks go to the general heap

    static void* Allocate(std::size_t size);
    static void Free(void* p, std::size_t size) noexcept;

    // False in sanitizer builds, where every block comes from the general heap.
    static bool Pooled();
    // Regions taken so far, all threads.
    static std::size_t RegionCount();
};

// For std::allocate_shared: allocates through the pool.
template <class T> struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U> BlockAllocator(const BlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= BlockPool::kGranule);
        return static_cast<T*>(BlockPool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
    template <class U> bool operator==(const BlockAllocator<U>&) const noexcept { return true; }
};

} // namespace engine
