#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/BlockPool.h"

using namespace engine;

namespace {
// Sizes as a road's pieces ask for them, mixed, more than one region's worth in all.
std::vector<size_t> PieceSizes(size_t n) {
    static constexpr size_t kSizes[] = {312, 24, 40, 96, 152, 24, 200, 24, 1000, 8, 1024};
    std::vector<size_t> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(kSizes[i % std::size(kSizes)]);
    return out;
}

std::vector<void*> AllocateAll(const std::vector<size_t>& sizes) {
    std::vector<void*> out;
    for (size_t s : sizes)
        out.push_back(BlockPool::Allocate(s));
    return out;
}

// How many blocks follow straight on from the one made before them, as on a fresh layout.
size_t InOrder(const std::vector<void*>& blocks, const std::vector<size_t>& sizes) {
    size_t n = 0;
    for (size_t i = 1; i < blocks.size(); ++i) {
        const size_t step = (sizes[i - 1] + BlockPool::kGranule - 1) / BlockPool::kGranule * BlockPool::kGranule;
        n += static_cast<const char*>(blocks[i]) == static_cast<const char*>(blocks[i - 1]) + step;
    }
    return n;
}

// On a thread of its own, whose regions nothing else uses.
template <class F> void OnFreshThread(F&& f) {
    std::thread t(std::forward<F>(f));
    t.join();
}
} // namespace

TEST(BlockPool, BlocksAreAlignedAndDoNotOverlap) {
    OnFreshThread([] {
        const auto sizes = PieceSizes(20000);
        auto blocks = AllocateAll(sizes);
        for (size_t i = 0; i < blocks.size(); ++i) {
            ASSERT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % BlockPool::kGranule, 0u);
            std::memset(blocks[i], static_cast<int>(i & 0xff), sizes[i]);
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
            for (size_t k = 0; k < sizes[i]; ++k)
                ASSERT_EQ(bytes[k], i & 0xff) << "block " << i << " was written by another";
        }
        for (size_t i = 0; i < blocks.size(); ++i)
            BlockPool::Free(blocks[i], sizes[i]);
    });
}

TEST(BlockPool, ALevelBuiltAfterTheLastOneWasTornDownIsLaidOutInOrderAgain) {
    if (!BlockPool::Pooled()) GTEST_SKIP() << "sanitizer build: the general heap serves every block";
    OnFreshThread([] {
        const auto sizes = PieceSizes(30000);
        auto first = AllocateAll(sizes);
        // Torn down in an order of its own (children before parents, say), not the reverse of creation.
        for (size_t i = 0; i < first.size(); i += 2)
            BlockPool::Free(first[i], sizes[i]);
        for (size_t i = 1; i < first.size(); i += 2)
            BlockPool::Free(first[i], sizes[i]);
        const size_t regions = BlockPool::RegionCount();
        auto second = AllocateAll(sizes);
        EXPECT_EQ(BlockPool::RegionCount(), regions) << "the torn-down level's memory was not used again";
        EXPECT_GT(InOrder(second, sizes), sizes.size() * 99 / 100);
        for (size_t i = 0; i < second.size(); ++i)
            BlockPool::Free(second[i], sizes[i]);
    });
}

TEST(BlockPool, AFreedBlockIsUsedAgainWhileItsNeighboursLive) {
    if (!BlockPool::Pooled()) GTEST_SKIP() << "sanitizer build: the general heap serves every block";
    OnFreshThread([] {
        void* a = BlockPool::Allocate(300);
        void* b = BlockPool::Allocate(300);
        BlockPool::Free(a, 300);
        void* c = BlockPool::Allocate(290); // the same size class
        EXPECT_EQ(c, a);
        BlockPool::Free(b, 300);
        BlockPool::Free(c, 290);
    });
}

TEST(BlockPool, BlocksFreedOnAnotherThreadCountAsBack) {
    if (!BlockPool::Pooled()) GTEST_SKIP() << "sanitizer build: the general heap serves every block";
    OnFreshThread([] {
        const auto sizes = PieceSizes(4000);
        auto first = AllocateAll(sizes);
        // All but the last given back elsewhere (as a weak handle let go of on a worker thread would).
        std::thread other([&] {
            for (size_t i = 0; i + 1 < first.size(); ++i)
                BlockPool::Free(first[i], sizes[i]);
        });
        other.join();
        BlockPool::Free(first.back(), sizes.back());
        const size_t regions = BlockPool::RegionCount();
        auto second = AllocateAll(sizes);
        EXPECT_EQ(BlockPool::RegionCount(), regions) << "regions did not start over once every block was back";
        EXPECT_GT(InOrder(second, sizes), sizes.size() * 99 / 100);
        for (size_t i = 0; i < second.size(); ++i)
            BlockPool::Free(second[i], sizes[i]);
    });
    // Blocks made on a thread that has ended may still be freed elsewhere.
    void* orphan = nullptr;
    OnFreshThread([&] { orphan = BlockPool::Allocate(64); });
    BlockPool::Free(orphan, 64);
}
